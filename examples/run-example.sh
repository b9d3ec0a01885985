#!/bin/sh
# Builds the example installer with qel (examples/payload + examples/setup-script.txt) and
# runs it under Wine on a virtual display: accepts the licence, installs, and prints the
# screenshots of both dialogs, the installed tree, what the setup program wrote and the
# desktop shortcut the installer made.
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
probe=$windows/tests/wine/setup_actions/setupprobe.exe
if [ ! -f "$windows/ui/qelsfx.exe" ] || [ ! -f "$windows/tests/wine/driver/qeldrive.exe" ] || [ ! -f "$probe" ]; then
  cmake --preset "$preset" -B "$windows" >/dev/null && cmake --build "$windows" --target qelsfx qeldrive setupprobe -j2
fi

out=$root/build/example
rm -rf "$out"
mkdir -p "$out"
"$native/cli/qel" a --comment examples/setup-script.txt --sfx "$windows/ui/qelsfx.exe" \
  "$out/setup.exe" -C examples/payload README.txt bin docs

gui_begin "$windows/wineprefix-gui" "$preset" "$out" "$windows/tests/wine/driver/qeldrive.exe"
desktop=$(winepath -u "$($GUI_WINE "$probe" folder 16 | tr -d '\r')" 2>/dev/null | tr -d '\r')
rm -f "$desktop/Qel Demo.lnk"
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
# The setup program is started after the dialog closed and not waited for.
tries=0
while [ ! -s "$out/QelDemo/installed.txt" ] && [ $tries -lt 60 ]; do
  tries=$((tries + 1))
  sleep 0.5
done
echo "the setup program bin\\setup-done.cmd wrote QelDemo/installed.txt:"
tr -d '\r' <"$out/QelDemo/installed.txt"
echo "desktop shortcut $desktop/Qel Demo.lnk:"
$GUI_WINE "$probe" link "$(winepath -w "$desktop/Qel Demo.lnk" | tr -d '\r')" | tr -d '\r'
[ "$GUI_EXIT" -eq 0 ] && [ -s "$out/QelDemo/installed.txt" ] && [ -f "$desktop/Qel Demo.lnk" ]
