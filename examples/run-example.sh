#!/bin/sh
# Builds the example installer with qel (examples/payload + examples/setup-script.txt) and
# runs it under Wine on a virtual display: accepts the licence, installs, and prints the
# screenshots of both dialogs and the installed tree.
#   examples/run-example.sh [win32|win64]
# QEL_NATIVE_BUILD and QEL_WINDOWS_BUILD name other build folders than build/<preset>.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-win32}
. "$root/tests/wine/driver/gui_session.sh"
gui_need_display sh "$0" "$@"

cd "$root"
native=${QEL_NATIVE_BUILD:-$root/build/native}
windows=${QEL_WINDOWS_BUILD:-$root/build/$preset}
if [ ! -x "$native/cli/qel" ]; then
  cmake --preset native -B "$native" >/dev/null && cmake --build "$native" --target qel -j2
fi
if [ ! -f "$windows/ui/qelsfx.exe" ] || [ ! -f "$windows/tests/wine/driver/qeldrive.exe" ]; then
  cmake --preset "$preset" -B "$windows" >/dev/null && cmake --build "$windows" --target qelsfx qeldrive -j2
fi

out=$root/build/example
rm -rf "$out"
mkdir -p "$out"
"$native/cli/qel" a --comment examples/setup-script.txt --sfx "$windows/ui/qelsfx.exe" \
  "$out/setup.exe" -C examples/payload README.txt bin docs

gui_begin "$windows/wineprefix-gui" "$preset" "$out" "$windows/tests/wine/driver/qeldrive.exe"
start_module "$out" setup.exe
drive wait "Demo licence" 60000
shot licence-dialog
drive click "Demo licence" 1
drive wait "Qel Demo Setup" 20000
shot start-dialog
drive click "Qel Demo Setup" 1
drive gone "Qel Demo Setup" 60000
module_exit
echo "installer exit code: $GUI_EXIT"
echo "installed tree:"
(cd "$out" && find QelDemo | sort)
[ "$GUI_EXIT" -eq 0 ]
