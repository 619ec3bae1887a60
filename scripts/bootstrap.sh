#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent and quiet when everything is present; refreshes the package lists only when something is missing.
set -euo pipefail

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
  # notification-area tests: a fake status-notifier watcher and a D-Bus command-line client
  python3-dbus python3-gi libglib2.0-bin
  # the desktop application driven from outside: real input, screenshots, the display's scale
  xdotool imagemagick x11-xserver-utils libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "bootstrap: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
