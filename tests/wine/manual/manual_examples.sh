#!/bin/sh
# Runs every setup script of the installer authors' guide under Wine: each is built into
# an installer the way the guide says and run with /s. The comments after a script name
# what must exist afterwards ("check: PATH") and what must be gone ("check-absent: PATH",
# made before the run), relative to the folder the installer runs in.
#   manual_examples.sh GUIDE QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../driver/gui_session.sh"
gui_need_display sh "$0" "$@"

guide=$1
shift
gui_scenario manual "$1" "$2" "$3" "$4" "$5" "$6" "manual readme" "manual notes"
examples=$out/examples
rm -rf "$examples"
mkdir -p "$examples"

# Splits the guide into examples/N/script.txt (CRLF) and examples/N/checks.
awk -v dir="$examples" '
  /^ *```setup-script *$/ { n++; inside = 1; system("mkdir -p " dir "/" n); next }
  inside && /^ *```/ { inside = 0; next }
  inside { sub(/^   /, ""); printf "%s\r\n", $0 > (dir "/" n "/script.txt"); next }
  n && /<!-- check(-absent)?: .* -->/ {
    line = $0
    sub(/^ *<!-- /, "", line)
    sub(/ -->.*$/, "", line)
    print line > (dir "/" n "/checks")
  }
' "$guide"

count=0
for example in "$examples"/*/; do
  count=$((count + 1))
  name=$(basename "$example")
  run=$work/run-$name
  rm -rf "$run"
  mkdir -p "$run"
  cp "$example/script.txt" "$work/script.txt"
  stored_installer --comment script.txt
  mv "$work/setup.exe" "$run/setup.exe"
  while IFS= read -r check; do
    case $check in
      check-absent:*) path=${check#check-absent: }; mkdir -p "$(dirname "$run/$path")"; printf 'x' >"$run/$path" ;;
    esac
  done <"$example/checks"
  start_module "$run" setup.exe /s
  module_exit_within 120
  expect "example $name: exit code" 0 "$GUI_EXIT"
  # Setup programs are not waited for outside temporary mode: give them a moment.
  sleep 2
  while IFS= read -r check; do
    case $check in
      check-absent:*) path=${check#check-absent: }
        expect "example $name: $path removed" no "$([ -e "$run/$path" ] && echo yes || echo no)" ;;
      check:*) path=${check#check: }
        expect "example $name: $path" yes "$([ -e "$run/$path" ] && echo yes || echo no)" ;;
    esac
  done <"$example/checks"
done
expect "examples found in the guide" yes "$([ "$count" -ge 7 ] && echo yes || echo "no: $count")"

[ "$GUI_FAILURES" -eq 0 ]
