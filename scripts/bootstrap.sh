#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need; with --windows it also unpacks the
# sources of the libraries Debian ships for Windows only as source packages (build-windows/deps/src, never
# committed), which only the Windows build needs.
# Idempotent and quiet when everything is present; refreshes the package lists only when something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain
  g++ cmake pkg-config ccache clang libclang-rt-14-dev
  # libraries
  libboost1.81-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # desktop application
  libimgui-dev libglfw3-dev libstb-dev libfontconfig-dev libfreetype-dev libgl-dev
  libsdbus-c++-dev libsystemd-dev libutf8proc-dev fonts-inter fonts-dejavu-core
  # tests and demo
  xvfb xauth curl python3 hyperfine dbus-daemon
  # the shells whose completion scripts the tests run
  zsh fish
  # notification-area tests: a fake status-notifier watcher and a D-Bus command-line client
  python3-dbus python3-gi libglib2.0-bin
  # the desktop application driven from outside: real input, screenshots, the display's scale
  xdotool imagemagick x11-xserver-utils libx11-dev
  # Windows cross build (mingw-w64, posix threads), its tests under Wine, unpacking source packages
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine dpkg-dev
)

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# Source packages of the libraries the Windows build compiles itself: {fmt}'s implementation (Debian has it
# as a Linux library only), the desktop application's toolkit and its Unicode case folding.
windows_sources() {
  local dest=build-windows/deps sources="fmtlib imgui glfw3 freetype utf8proc"
  [[ -f $dest/src/.complete && $(cat "$dest/src/.complete") == "$sources" ]] && return 0
  echo "bootstrap: fetching the Windows build's source packages" >&2
  # A deb-src twin of the system's own Debian entries, in a list of its own: only its index is refreshed.
  local list
  list=$(mktemp --suffix=.sources)
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    awk -v RS= -v ORS='\n\n' '!/security/' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types: deb$/Types: deb-src/' >"$list"
  else
    mv "$list" "${list%.sources}.list"
    list=${list%.sources}.list
    grep -h '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' >"$list"
  fi
  local opts=(-o "Dir::Etc::SourceList=$list" -o Dir::Etc::SourceParts=- -o APT::Get::List-Cleanup=0)
  $sudo apt-get update -qq "${opts[@]}"
  rm -rf "$dest/downloads" "$dest/src"
  mkdir -p "$dest/downloads" "$dest/src"
  local fetch=("${opts[@]}")
  [[ $(id -u) -eq 0 ]] && fetch+=(-o APT::Sandbox::User=root)  # root downloads into a folder _apt cannot write
  # shellcheck disable=SC2086
  (cd "$dest/downloads" && apt-get source -qq --download-only "${fetch[@]}" $sources >/dev/null)
  rm -f "$list"
  for dsc in "$dest"/downloads/*.dsc; do
    local name
    name=$(basename "$dsc" .dsc)
    dpkg-source --no-check -x "$dsc" "$dest/src/${name%%_*}" >/dev/null
  done
  rm -rf "$dest/downloads" "$dest"/src/*.tar.* "$dest"/src/*.asc
  echo "$sources" >"$dest/src/.complete"
}


missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "bootstrap: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[[ ${1:-} == --windows ]] && windows_sources
exit 0
