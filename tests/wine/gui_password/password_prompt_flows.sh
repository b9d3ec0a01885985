#!/bin/sh
# GUI flows of the password prompt under Wine, one scenario per run: the right, a wrong
# and an empty password and Cancel for encrypted files, a translated prompt, and installers
# whose headers are encrypted, where the prompt comes while the setup script is read. Each scenario builds
# its installer with qel, answers the prompt with qeldrive and leaves screenshots.
#   password_prompt_flows.sh SCENARIO QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../driver/gui_session.sh"
gui_need_display sh "$0" "$@"

gui_scenario "$@" "QELGUI-SECRET read me" "second secret"
PASSWORD="Open sesame 42"
printf '%s\n' "$PASSWORD" >"$work/password.txt"
PROMPT="Enter password"
SCRIPT_TITLE="Secret Setup"
EVERYTHING="QELGUI-SECRET read me|second secret|"

# make_installer [qel options...] : setup.exe in the work folder, every file encrypted.
make_installer() { stored_installer --password-file password.txt "$@"; }

script_installer() {
  printf 'Title=%s\r\nPath=.\\dest\r\n' "$SCRIPT_TITLE" >"$work/script.txt"
  make_installer --comment script.txt --encrypt-headers
}

installed_content() { cat "$work/$1/readme.txt" "$work/$1/docs/notes.txt" 2>/dev/null | tr -d '\r' | tr '\n' '|'; }
files_below() { find "$work/$1" -type f 2>/dev/null | wc -l | tr -d ' '; }
module_name() { winepath -w "$work/setup.exe" 2>/dev/null | tr -d '\r'; }

# answer_prompt NAME SHOT TEXT|- BUTTON : checks the name shown, types the text, presses the button.
answer_prompt() {
  if ! drive_succeeds wait "$PROMPT" 60000; then
    expect "password prompt shown" shown missing
    return
  fi
  expect "name in the prompt" "$1" "$(drive text "$PROMPT" 102)"
  [ "$3" = - ] || drive type "$PROMPT" 101 "$3"
  shot "$2"
  drive click "$PROMPT" "$4"
  drive_succeeds gone "$PROMPT" 10000 || expect "prompt closed by the button" closed open
}

# A second prompt would hold the run: it is reported and cancelled.
expect_no_second_prompt() {
  if drive_succeeds wait "$PROMPT" 5000; then
    shot second-prompt
    drive click "$PROMPT" 2
    expect "prompt shown only once" once again
  else
    expect "prompt shown only once" once once
  fi
}

# install_and_answer TEXT|- BUTTON [NAME] : Install into "target", then the prompt.
install_and_answer() {
  start_module "$work" setup.exe
  drive wait "$START" 60000
  drive type "$START" 101 target
  drive click "$START" 1
  answer_prompt "${3:-readme.txt}" prompt "$1" "$2"
}

case $scenario in
  right_password)
    make_installer
    install_and_answer "$PASSWORD" 1
    expect_no_second_prompt
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "both files extracted" "$EVERYTHING" "$(installed_content target)"
    ;;
  cancelled)
    # Nothing extracted before the cancel: the run ends with a warning, not 255.
    make_installer
    install_and_answer - 2
    close_after_errors summary-box "Wrong password for readme.txt"
    module_exit
    expect "exit code" 1 "$GUI_EXIT"
    expect "files extracted" 0 "$(files_below target)"
    ;;
  cancelled_after_folder)
    # A folder made before the cancel: the cancelled run ends with 255.
    ENTRIES="docs readme.txt" make_installer
    install_and_answer - 2 'docs\notes.txt'
    close_after_errors summary-box 'Wrong password for docs\notes.txt'
    module_exit
    expect "exit code" 255 "$GUI_EXIT"
    expect "folder made" yes "$([ -d "$work/target/docs" ] && echo yes || echo no)"
    expect "files extracted" 0 "$(files_below target)"
    ;;
  wrong_password)
    make_installer
    install_and_answer "not the password" 1
    expect_no_second_prompt
    close_after_errors summary-box 'CRC failed in the encrypted file docs\notes.txt (wrong password ?)'
    module_exit
    expect "exit code" 3 "$GUI_EXIT"
    expect "broken files removed" 0 "$(files_below target)"
    ;;
  empty_password)
    make_installer
    install_and_answer - 1
    close_after_errors summary-box "Wrong password for readme.txt"
    module_exit
    expect "exit code" 1 "$GUI_EXIT"
    expect "files extracted" 0 "$(files_below target)"
    ;;
  translated_prompt)
    # The prompt goes through the translation table like every other dialog.
    {
      printf '***messages***\r\n'
      translation_entry '$' GETPASSWORD1 "$PROMPT" "Kennwort eingeben"
      translation_entry '$' GETPASSWORD1 "OK" "Weiter"
    } | sed 's/$/\r/' >"$work/table.txt"
    make_installer --lang table.txt
    PROMPT="Kennwort eingeben"
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive type "$START" 101 target
    drive click "$START" 1
    drive wait "$PROMPT" 60000
    expect "translated button" Weiter "$(drive text "$PROMPT" 1)"
    answer_prompt readme.txt prompt "$PASSWORD" 1
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "both files extracted" "$EVERYTHING" "$(installed_content target)"
    ;;
  encrypted_headers)
    # The prompt names the installer and comes before the start dialog: the script is
    # behind the encrypted headers. Install needs no second answer.
    script_installer
    start_module "$work" setup.exe
    answer_prompt "$(module_name)" prompt "$PASSWORD" 1
    drive wait "$SCRIPT_TITLE" 60000
    expect "destination from the decrypted script" dest "$(drive text "$SCRIPT_TITLE" 101)"
    shot start-dialog
    drive click "$SCRIPT_TITLE" 1
    expect_no_second_prompt
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "both files extracted" "$EVERYTHING" "$(installed_content dest)"
    ;;
  encrypted_headers_cancelled)
    script_installer
    start_module "$work" setup.exe
    answer_prompt "$(module_name)" prompt - 2
    module_exit
    expect "exit code" 255 "$GUI_EXIT"
    expect "files extracted" 0 "$(files_below dest)"
    shot after-cancel
    ;;
  encrypted_headers_wrong_password)
    # The script cannot be read: the plain start dialog, and Install fails the same way.
    script_installer
    start_module "$work" setup.exe
    answer_prompt "$(module_name)" prompt "not the password" 1
    drive wait "$START" 60000
    shot start-dialog
    drive click "$START" 1
    expect_no_second_prompt
    close_after_errors summary-box "CRC failed in the encrypted file $(module_name) (wrong password ?)"
    module_exit
    expect "exit code" 3 "$GUI_EXIT"
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 1
    ;;
esac

[ "$GUI_FAILURES" -eq 0 ]
