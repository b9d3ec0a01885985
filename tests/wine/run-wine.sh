#!/bin/sh
# Runs a Windows program under Wine: run-wine.sh PREFIX ARCH PROGRAM [ARGS...].
# The prefix lives in the build folder; it is made and warmed once (under a lock,
# since ctest may start several programs at once) and then reused.
set -u
prefix=$1 arch=$2
shift 2
export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$0" "$prefix" "$arch" "$@"
fi
loader=wine
[ "$arch" = win64 ] && command -v wine64 >/dev/null 2>&1 && loader=wine64
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    $loader cmd /c exit >/dev/null 2>&1
    wineserver -w
  fi
) 9>"$prefix.lock"
exec $loader "$@"
