# Shared shell helpers of the GUI tests (sourced). A session has its own Wine prefix with
# a virtual desktop, so the module and the driver share one desktop and captions are
# drawn in screenshots; the prefix is made once per build folder and then reused.
#   gui_begin PREFIX ARCH OUTDIR QELDRIVE     drive ARGS...     drive_succeeds ARGS...     shot NAME
#   control_text CAPTION ID EXPECTED (waits up to 30 s for it, then prints what is there)
#   start_module DIR PROGRAM [ARGS...]        module_exit (sets GUI_EXIT)        expect WHAT EXPECTED ACTUAL
#   module_exit_within SECONDS (module_exit for a run nobody attends)
#   translation_entry KIND CONTEXT SOURCE TEXT
#   gui_scenario SCENARIO QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR README NOTES
#   stored_installer [qel options...]     close_after_errors SUMMARY_SHOT LOG_LINE

gui_begin() {
  GUI_PREFIX=$1 GUI_ARCH=$2 GUI_OUT=$3 GUI_DRIVER=$4
  export WINEPREFIX="$GUI_PREFIX" WINEARCH="$GUI_ARCH" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  GUI_WINE=wine
  [ "$GUI_ARCH" = win64 ] && command -v wine64 >/dev/null 2>&1 && GUI_WINE=wine64
  mkdir -p "$GUI_OUT" "$(dirname "$GUI_PREFIX")"
  (
    flock 9
    if [ ! -f "$GUI_PREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
      $GUI_WINE cmd /c exit >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$GUI_PREFIX.lock"
  GUI_FAILURES=0
  trap 'wineserver -k >/dev/null 2>&1' EXIT
}

drive() { $GUI_WINE "$GUI_DRIVER" "$@" 2>>"$GUI_OUT/driver.log" | tr -d '\r'; }
# The driver's own exit status, which the pipe in drive hides (for wait and gone).
drive_succeeds() { $GUI_WINE "$GUI_DRIVER" "$@" >/dev/null 2>>"$GUI_OUT/driver.log"; }

# A window found by the driver may not be painted yet: give it a moment first.
shot() {
  sleep 1
  import -window root "$GUI_OUT/$1.png" && echo "screenshot: $GUI_OUT/$1.png"
}

control_text() {
  tries=0
  while text=$(drive text "$1" "$2") && [ "$text" != "$3" ] && [ $tries -lt 60 ]; do
    tries=$((tries + 1))
    sleep 0.5
  done
  echo "$text"
}

start_module() {
  dir=$1
  shift
  (cd "$dir" && exec $GUI_WINE "$@") &
  GUI_MODULE_PID=$!
}

# Sets GUI_EXIT to the module's exit code (not usable inside $(...): a subshell cannot wait).
module_exit() {
  wait "$GUI_MODULE_PID"
  GUI_EXIT=$?
}

# module_exit, for a module that must end by itself within SECONDS: one still running then
# is waiting for a person; its windows are reported and it is stopped.
module_exit_within() {
  tries=0
  while kill -0 "$GUI_MODULE_PID" 2>/dev/null && [ $tries -lt $(($1 * 2)) ]; do
    tries=$((tries + 1))
    sleep 0.5
  done
  if kill -0 "$GUI_MODULE_PID" 2>/dev/null; then
    shot still-waiting
    expect "ended without waiting for a person" "no window" "$(drive list | tr '\n' '|')"
    wineserver -k
  fi
  module_exit
}

expect() {
  # printf, not echo: Windows paths hold backslashes that echo would interpret.
  if [ "$2" = "$3" ]; then
    printf 'ok: %s\n' "$1"
  else
    printf 'FAILED: %s: expected [%s], got [%s]\n' "$1" "$2" "$3"
    GUI_FAILURES=$((GUI_FAILURES + 1))
  fi
}

# Runs the rest of the test on a display of its own, always: a display that happens to be
# there may be too small or too shallow for the 1024x768 desktop the screenshots show.
gui_need_display() {
  if [ -z "${QEL_GUI_DISPLAY:-}" ]; then
    QEL_GUI_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
}

# translation_entry KIND CONTEXT SOURCE TEXT : one table line; the tag is the CRC-32 of
# kind, context and source text, taken from the trailer gzip writes (little-endian).
translation_entry() {
  tag=$(printf '%s%s%s' "$1" "$2" "$3" | gzip -c | tail -c 8 | head -c 4 | od -An -tx4 | tr -d ' \n')
  printf '%s="%s"\n' "$tag" "$4"
}

# One scenario of a GUI test script: its session, and a fresh work folder holding the
# module, qel and a payload of readme.txt and docs/notes.txt with the texts given.
# Sets scenario, out, work and START (the default caption of the start dialog).
gui_scenario() {
  scenario=$1 out=$7/$1
  gui_begin "$5" "$6" "$out" "$3"
  work=$out/work
  rm -rf "$work"
  mkdir -p "$work/payload/docs"
  printf '%s\r\n' "$8" >"$work/payload/readme.txt"
  printf '%s\r\n' "$9" >"$work/payload/docs/notes.txt"
  cp "$2" "$work/qelsfx.exe"
  cp "$4" "$work/qel.exe"
  START="Ombrix self-extracting archive"
}

# setup.exe in the work folder from the payload's ENTRIES (default: readme.txt docs),
# every entry stored; the options go to qel a before the module.
stored_installer() {
  rm -f "$work/setup.exe"
  # shellcheck disable=SC2086 # ENTRIES is a list of names
  (cd "$work" && $GUI_WINE qel.exe a -m0 "$@" --sfx qelsfx.exe setup.exe -C payload ${ENTRIES:-readme.txt docs}) \
    >"$out/qel.log" 2>&1
  [ -f "$work/setup.exe" ] || { echo "FAILED: qel did not build the installer"; cat "$out/qel.log"; exit 1; }
}

# close_after_errors SUMMARY_SHOT LOG_LINE : the summary box, then the Close state with LOG_LINE in the log.
close_after_errors() {
  drive wait "Error" 30000
  shot "$1"
  drive click "Error" 1
  expect "Close state" "Close" "$(control_text "$START" 1 Close)"
  expect "log line" "$2" "$(drive text "$START" 103 | tr -d '\r' | grep -xF "$2" | head -1)"
  shot close-state
  drive click "$START" 1
}
