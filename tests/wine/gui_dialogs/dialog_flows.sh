#!/bin/sh
# GUI flows of the module under Wine, one scenario per run: the licence accepted or
# declined, the script's title, text and path, silent runs, the default introduction,
# an inaccessible destination and the Close state after a corrupt file. Each scenario
# builds its installer with qel, drives the dialogs with qeldrive and leaves screenshots.
#   dialog_flows.sh SCENARIO QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../driver/gui_session.sh"
gui_need_display sh "$0" "$@"

gui_scenario "$@" "QELGUI-PAYLOAD read me" "second file"
TITLE="Qel Demo Setup"
LICENCE="Demo licence"

crlf() { sed 's/$/\r/'; }
demo_script() {
  crlf <<'SCRIPT'
Title=Qel Demo Setup
Path=.\dest
Text
{
Welcome to the <b>demo</b>.
}
License=Demo licence
{
You may use this demo freely.
}
SCRIPT
}

# make_installer SCRIPTFILE|- [qel options...] : setup.exe in the work folder, entries stored.
make_installer() {
  script=$1
  shift
  if [ "$script" != - ]; then
    cp "$script" "$work/script.txt"
    set -- --comment script.txt "$@"
  fi
  stored_installer "$@"
}

# Flips one byte of the stored readme inside the installer: its CRC check must fail.
corrupt_readme() {
  offset=$(grep -boa 'QELGUI-PAYLOAD' "$work/setup.exe" | head -1 | cut -d: -f1)
  printf 'X' | dd of="$work/setup.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

installed() { [ -f "$work/$1/readme.txt" ] && [ -f "$work/$1/docs/notes.txt" ] && echo yes || echo no; }

case $scenario in
  licence_accepted)
    demo_script >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe
    drive wait "$LICENCE" 60000
    expect "licence text" "You may use this demo freely." "$(drive text "$LICENCE" 101 | sed 's/ *$//' | head -1)"
    shot licence
    drive click "$LICENCE" 1
    drive wait "$TITLE" 20000
    expect "script text shown as plain text" "Welcome to the demo." "$(drive text "$TITLE" 103 | sed 's/ *$//' | head -1)"
    expect "destination from Path" "dest" "$(drive text "$TITLE" 101)"
    shot start-dialog
    drive click "$TITLE" 1
    drive gone "$TITLE" 30000
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "files installed below the destination" yes "$(installed dest)"
    ;;
  licence_declined)
    demo_script >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe
    drive wait "$LICENCE" 60000
    shot licence
    drive click "$LICENCE" 2
    module_exit
    expect "exit code" 255 "$GUI_EXIT"
    expect "nothing installed" no "$(installed dest)"
    shot after-decline
    ;;
  silent_switch)
    demo_script >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "files installed without any dialog" yes "$(installed dest)"
    shot after-silent-run
    ;;
  silent_script)
    printf 'Silent=1\r\nPath=.\\quiet\r\n' >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "files installed without any dialog" yes "$(installed quiet)"
    shot after-silent-run
    ;;
  silent_two_with_licence)
    # Silent mode 2 still asks for the licence, then installs without a click.
    printf 'Silent\r\nPath=.\\auto\r\nLicense=Terms\r\n{\r\nAccept to go on.\r\n}\r\n' >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe
    drive wait "Terms" 60000
    shot licence
    drive click "Terms" 1
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "installed without pressing Install" yes "$(installed auto)"
    ;;
  cancel_during_transfer | cancel_after_error)
    # Cancel while a large file is being written takes the fatal path, which removes the
    # partial file. Without a logged error the dialog just ends; after one (a corrupt
    # readme first) it stays in its Close state until the user closes it.
    head -c 268435456 /dev/zero >"$work/payload/large.bin"
    ENTRIES="readme.txt large.bin docs" make_installer -
    rm "$work/payload/large.bin"
    [ "$scenario" = cancel_after_error ] && corrupt_readme
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive type "$START" 101 target
    # Cancel is pressed the moment the large file appears, well before its 256 MB are written.
    drive click "$START" 1 "Z:$work/target/large.bin" 2
    if [ "$scenario" = cancel_after_error ]; then
      expect "Close state after the fatal stop" "Close" "$(control_text "$START" 1 Close)"
      shot fatal-stop
      drive click "$START" 1
    else
      expect "dialog ended by Cancel" ok "$(drive gone "$START" 20000 && echo ok)"
      shot after-cancel
    fi
    module_exit
    expect "exit code" 255 "$GUI_EXIT"
    expect "partial file removed" no "$([ -e "$work/target/large.bin" ] && echo yes || echo no)"
    rm -f "$work/setup.exe"
    ;;
  script_without_licence)
    printf 'Title=No Licence Here\r\nPath=.\\plain\r\n' >"$out/script.txt"
    make_installer "$out/script.txt"
    start_module "$work" setup.exe
    drive wait "No Licence Here" 60000
    expect "no licence dialog" "" "$(drive list | grep -x "License")"
    shot start-dialog
    drive click "No Licence Here" 1
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "files installed" yes "$(installed plain)"
    ;;
  translated_dialogs)
    make_installer -
    start_module "$work" setup.exe
    drive wait "$START" 60000
    plain_width=$(drive size "$START" 0 | cut -d' ' -f1)
    drive click "$START" 2
    module_exit
    {
      printf '***messages***\r\n'
      translation_entry '$' STARTDLG "$START" "Selbstentpackendes Archiv"
      translation_entry '$' STARTDLG "Install" "Installieren"
      translation_entry '$' STARTDLG "" "120*110"
      translation_entry s "" "Error" "Fehler"
    } | sed 's/$/\r/' >"$work/table.txt"
    make_installer - --lang table.txt
    printf 'in the way\r\n' >"$work/blocker"
    start_module "$work" setup.exe
    drive wait "Selbstentpackendes Archiv" 60000
    expect "translated button" "Installieren" "$(drive text "Selbstentpackendes Archiv" 1)"
    width=$(drive size "Selbstentpackendes Archiv" 0 | cut -d' ' -f1)
    expect "dialog 20 % wider" yes "$([ $((width - plain_width * 120 / 100)) -ge -2 ] && [ $((width - plain_width * 120 / 100)) -le 2 ] && echo yes || echo "no: $plain_width -> $width")"
    shot translated
    drive type "Selbstentpackendes Archiv" 101 'blocker\sub'
    drive click "Selbstentpackendes Archiv" 1
    expect "translated message box caption" ok "$(drive wait "Fehler" 20000 && echo ok)"
    shot translated-error
    drive click "Fehler" 1
    module_exit
    expect "exit code" 1 "$GUI_EXIT"
    ;;
  right_to_left)
    # One entry translating "LTR" as "RTL" turns the dialogs right to left.
    {
      printf '***messages***\r\n'
      translation_entry '$' LTR LTR RTL
    } | sed 's/$/\r/' >"$work/table.txt"
    demo_script >"$out/script.txt"
    make_installer "$out/script.txt" --lang table.txt
    start_module "$work" setup.exe
    drive wait "$LICENCE" 60000
    expect "licence dialog mirrored" 1 "$(drive mirrored "$LICENCE" 0)"
    shot licence-rtl
    drive click "$LICENCE" 1
    drive wait "$TITLE" 20000
    expect "start dialog mirrored" 1 "$(drive mirrored "$TITLE" 0)"
    shot start-dialog-rtl
    drive click "$TITLE" 2
    module_exit
    expect "exit code after Cancel" 255 "$GUI_EXIT"
    ;;
  environment_in_values)
    # Values are expanded with the process environment, which names the module as sfxname.
    printf 'Title=Setup from %%sfxname%%\r\nPath=.\\%%QELGUI_FOLDER%%\r\n' >"$out/script.txt"
    make_installer "$out/script.txt"
    caption="Setup from $(winepath -w "$work/setup.exe" 2>/dev/null | tr -d '\r')"
    QELGUI_FOLDER=from-environment start_module "$work" setup.exe
    drive wait "$caption" 60000
    expect "destination from the environment" "from-environment" "$(drive text "$caption" 101)"
    shot start-dialog
    drive click "$caption" 1
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "files installed" yes "$(installed from-environment)"
    ;;
  no_script)
    make_installer -
    start_module "$work" setup.exe
    drive wait "$START" 60000
    intro=$(drive text "$START" 103)
    case $intro in
      *"Press Install button to start extraction."*) expect "default introduction" shown shown ;;
      *) expect "default introduction" shown "$intro" ;;
    esac
    expect "no licence dialog" "" "$(drive list | grep -x "License")"
    shot start-dialog
    drive click "$START" 2
    module_exit
    expect "exit code after Cancel" 255 "$GUI_EXIT"
    ;;
  destination_inaccessible)
    make_installer -
    printf 'in the way\r\n' >"$work/blocker"
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive type "$START" 101 'blocker\sub'
    drive click "$START" 1
    drive wait "Error" 20000
    shot error-box
    drive click "Error" 1
    module_exit
    expect "exit code" 1 "$GUI_EXIT"
    ;;
  unattended_corrupt_file)
    # Started with /s by a deployment tool: the error ends the run with its exit code,
    # with no summary box and no Close state waiting for a click.
    make_installer -
    corrupt_readme
    start_module "$work" setup.exe /s
    module_exit_within 60
    expect "exit code" 3 "$GUI_EXIT"
    expect "the intact file installed" yes "$([ -f "$work/docs/notes.txt" ] && echo yes || echo no)"
    ;;
  unattended_destination_inaccessible)
    printf 'Path=.\\blocker\\sub\r\n' >"$out/script.txt"
    make_installer "$out/script.txt"
    printf 'in the way\r\n' >"$work/blocker"
    start_module "$work" setup.exe /s
    module_exit_within 60
    expect "exit code" 1 "$GUI_EXIT"
    ;;
  corrupt_file)
    make_installer -
    corrupt_readme
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive click "$START" 1
    drive wait "Error" 30000
    expect "the log replaced the introduction" "Extracting readme.txt" "$(drive text "$START" 103 | head -1)"
    close_after_errors summary-box "Extracting readme.txt"
    module_exit
    expect "exit code" 3 "$GUI_EXIT"
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 1
    ;;
esac

[ "$GUI_FAILURES" -eq 0 ]
