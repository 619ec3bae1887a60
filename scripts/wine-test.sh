#!/usr/bin/env bash
# Runs the Windows build's tests (scripts/build-windows.sh) under Wine: one fresh prefix for the whole run and
# one wineserver kept alive across the tests, so each program starts in a fraction of a second.
#   scripts/wine-test.sh [BUILD_DIR]
# With KORVANE_LINUX_GALLERY naming a Linux korvane-gallery, its screenshots are the reference that
# korvane-gallery.exe's must match (gui_gallery_windows_test).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc)}

# Windows need an X server under Wine (the notification-area icon's hidden window too): a virtual one for
# the whole run.
if [[ -z ${KORVANE_WINE_XVFB:-} ]]; then
  KORVANE_WINE_XVFB=1 exec xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$0" "$@"
fi

WINEPREFIX=$(mktemp -d /tmp/korvane-wine-XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or HTML engine to install into the prefix
reference=$(mktemp -d /tmp/korvane-gallery-XXXXXX)
cleanup() {
  wineserver -k 2>/dev/null || true  # this prefix's server and its processes only
  rm -rf "$WINEPREFIX" "$reference"
}
trap cleanup EXIT

wineserver -p  # kept alive until cleanup: every program after the first starts in a fraction of a second
wineboot -i >/dev/null 2>&1
# Without a window manager, Wine would wait 2 s for each destroyed window to be acknowledged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# Wine starts its desktop process with the first program that runs; start it here, with no output, so it
# never holds a test's output pipe open after the test has ended.
wine cmd /c exit </dev/null >/dev/null 2>&1
if [[ -n ${KORVANE_LINUX_GALLERY:-} ]]; then
  # On this same virtual screen: its depth decides how the window's pixels read back.
  for scene in gallery home-connected settings sidebar-search onboarding-1; do
    args=(--still --screenshot "$reference/$scene.png")
    [[ $scene == gallery ]] || args=(--screen "$scene" "${args[@]}")
    ASAN_OPTIONS=detect_leaks=0 "$KORVANE_LINUX_GALLERY" "${args[@]}" >/dev/null
  done
  export KORVANE_GALLERY_REFERENCE="Z:$reference"
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs"
