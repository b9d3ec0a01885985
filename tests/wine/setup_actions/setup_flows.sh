#!/bin/sh
# What installers built by qel do around the extraction, under Wine, one scenario per run:
# Setup programs with the module's switches, Presetup programs, temporary mode (run, wait,
# remove; refused; a folder another installer holds), shortcuts read back through the
# shell, saved destinations in the registry, and Delete with masks, the root guard and a
# file in use. Each scenario leaves screenshots next to its output.
#   setup_flows.sh SCENARIO QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR SETUPPROBE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../driver/gui_session.sh"
gui_need_display sh "$0" "$@"

probe_program=$8
gui_scenario "$1" "$2" "$3" "$4" "$5" "$6" "$7" "readme text" "second file"
cp "$probe_program" "$work/payload/setupprobe.exe"
ENTRIES="readme.txt docs setupprobe.exe"
export ENTRIES

# The Windows name of a Unix path (drive Z: is the Unix root under Wine).
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
probe() { $GUI_WINE "$probe_program" "$@" 2>>"$out/probe.log" | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# installer_with LINES... : setup.exe whose script is the given lines.
installer_with() {
  printf '%s\r\n' "$@" >"$work/script.txt"
  stored_installer --comment script.txt
}

# Waits up to 30 s for a file a program writes after the module went on.
wait_for_file() {
  tries=0
  while [ ! -s "$1" ] && [ $tries -lt 60 ]; do
    tries=$((tries + 1))
    sleep 0.5
  done
}

marker_value() { grep "^$2=" "$1" 2>/dev/null | head -1 | cut -d= -f2- | tr -d '\r'; }
exists() { [ -e "$1" ] && echo yes || echo no; }

case $scenario in
  setup_after_silent_run)
    # The module's switch tail reaches the program; the program starts in the destination.
    marker=$out/setup-marker.txt
    rm -f "$marker"
    installer_with 'Path=.\dest' "Setup=setupprobe.exe marker $(winpath "$marker") 0 readme.txt"
    start_module "$work" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    wait_for_file "$marker"
    # The program's own name comes first, as the system quotes it; the parameters follow.
    expect "parameters with the module's switches" "marker $(winpath "$marker") 0 readme.txt /s" \
      "$(marker_value "$marker" cmdline | sed 's/^"[^"]*" *//; s/^[^" ]*setupprobe.exe *//')"
    expect "sfxname names the installer" "$(winpath "$work/setup.exe")" "$(marker_value "$marker" sfxname)"
    expect "started in the destination" "$(winpath "$work/dest")" "$(marker_value "$marker" cwd)"
    expect "after the files were extracted" 1 "$(marker_value "$marker" exists:readme.txt)"
    shot after-silent-run
    ;;
  setup_command_too_long)
    # A command that fills its 4,096-byte buffer (4,094 characters once %sfxname% is
    # expanded) leaves no room for the switches: it is not started, nothing is written
    # past it, and the next Setup line still runs.
    long=$out/long-marker.txt short=$out/short-marker.txt
    rm -f "$long" "$short"
    prefix="setupprobe.exe marker $(winpath "$long") 0 "
    padding=$(head -c $((4094 - ${#prefix} - ${#work} - 12)) /dev/zero | tr '\0' x)
    installer_with 'Path=.\dest' "Setup=$prefix$padding%sfxname%" \
      "Setup=setupprobe.exe marker $(winpath "$short")"
    start_module "$work" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    wait_for_file "$short"
    expect "the next program started" "marker $(winpath "$short") /s" \
      "$(marker_value "$short" cmdline | sed 's/^"[^"]*" *//')"
    expect "the long command not started" no "$(exists "$long")"
    ;;
  setup_not_after_errors)
    # A run with a corrupt file logs an error: the Setup program must not start.
    marker=$out/setup-marker.txt
    rm -f "$marker"
    installer_with 'Path=.\dest' "Setup=setupprobe.exe marker $(winpath "$marker")"
    offset=$(grep -boa 'readme text' "$work/setup.exe" | head -1 | cut -d: -f1)
    printf 'X' | dd of="$work/setup.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive click "$START" 1
    close_after_errors summary-box "Extracting readme.txt"
    module_exit
    expect "exit code" 3 "$GUI_EXIT"
    sleep 3
    expect "setup program not started" no "$(exists "$marker")"
    ;;
  presetup)
    # Presetup runs before extraction and is waited for; a missing program is not started,
    # with or without ".exe" on the line, not even one the shell would find on its search
    # path (as a Setup line, cmd.exe runs).
    cp "$probe_program" "$work/tool.exe"
    with_exe=$out/with-exe.txt without_exe=$out/without-exe.txt missing=$out/missing.txt
    searched=$out/searched.txt
    rm -f "$with_exe" "$without_exe" "$missing" "$searched"
    installer_with 'Path=.\dest' \
      "Presetup=$(winpath "$work/tool.exe") marker $(winpath "$with_exe") 1500 readme.txt" \
      "Presetup=$(winpath "$work/tool") marker $(winpath "$without_exe") 0 readme.txt" \
      "Presetup=$(winpath "$work/absent") marker $(winpath "$missing")" \
      "Presetup=cmd.exe /c echo ran>$(winpath "$searched")"
    start_module "$work" setup.exe
    drive wait "$START" 60000
    shot start-dialog
    drive click "$START" 1
    drive gone "$START" 60000
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "presetup with .exe ran before extraction" 0 "$(marker_value "$with_exe" exists:readme.txt)"
    expect "presetup without .exe ran before extraction" 0 "$(marker_value "$without_exe" exists:readme.txt)"
    expect "presetup in the destination" "$(winpath "$work/dest")" "$(marker_value "$with_exe" cwd)"
    expect "missing presetup not started" no "$(exists "$missing")"
    expect "presetup outside the destination not started" no "$(exists "$searched")"
    expect "files installed" yes "$(exists "$work/dest/readme.txt")"
    ;;
  temp_mode)
    # Extract to a new temporary folder, run the program there, wait for it, remove the folder.
    marker=$out/temp-marker.txt
    rm -f "$marker"
    installer_with 'TempMode' "Setup=setupprobe.exe marker $(winpath "$marker") 2000 readme.txt"
    start_module "$work" setup.exe
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    folder=$(marker_value "$marker" cwd)
    case $folder in
      *\\QelSFX[0-9]*) expect "program ran in a temporary folder" yes yes ;;
      *) expect "program ran in a temporary folder" "...\\QelSFXn" "$folder" ;;
    esac
    expect "program saw the extracted files" 1 "$(marker_value "$marker" exists:readme.txt)"
    expect "temporary folder removed after the program ended" no "$(exists "$(unix_path "$folder")")"
    ;;
  temp_mode_declined | temp_mode_folder_taken)
    # The question holds the first installer. Declined: exit 255, nothing removed. Taken:
    # another installer makes the chosen folder meanwhile; this one must use a new folder
    # and leave the other's files alone.
    temp=$(unix_path "$(probe folder temp)")
    rm -rf "$temp"/QelSFX*
    marker=$out/temp-marker.txt
    rm -f "$marker"
    installer_with 'TempMode=Install the demo\nnow?@Demo Question' \
      "Setup=setupprobe.exe marker $(winpath "$marker") 0 readme.txt"
    start_module "$work" setup.exe
    drive wait "Demo Question" 60000
    shot question
    mkdir -p "$temp/QelSFX0"
    printf 'the other installer\r\n' >"$temp/QelSFX0/other.txt"
    if [ "$scenario" = temp_mode_declined ]; then
      drive click "Demo Question" 7
      module_exit
      expect "exit code" 255 "$GUI_EXIT"
      expect "setup program not started" no "$(exists "$marker")"
    else
      drive click "Demo Question" 6
      module_exit
      expect "exit code" 0 "$GUI_EXIT"
      expect "own folder used" "QelSFX1" "$(marker_value "$marker" cwd | sed 's/.*\\//')"
      expect "own folder removed" no "$(exists "$temp/QelSFX1")"
    fi
    expect "the other installer's files kept" yes "$(exists "$temp/QelSFX0/other.txt")"
    rm -rf "$temp/QelSFX0"
    ;;
  shortcuts)
    # A desktop link with arguments, description and icon, and a program-menu link in a
    # subfolder, both made after extraction and read back through the shell.
    installer_with "Path=$(winpath "$work/app")" \
      "Shortcut=D,$(winpath "$work/app/setupprobe.exe") folder 16,,Demo probe,Demo Link,$(winpath "$work/app/setupprobe.exe")" \
      "Shortcut=P,$(winpath "$work/app/setupprobe.exe"),Qel Demo,,Probe"
    desktop=$(unix_path "$(probe folder 16)")
    programs=$(unix_path "$(probe folder 2)")
    rm -f "$desktop/Demo Link.lnk"
    rm -rf "$programs/Qel Demo"
    start_module "$work" setup.exe
    drive wait "$START" 60000
    drive click "$START" 1
    drive gone "$START" 60000
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "desktop link made" yes "$(exists "$desktop/Demo Link.lnk")"
    probe link "$(winpath "$desktop/Demo Link.lnk")" >"$out/desktop-link.txt"
    target=$(winpath "$work/app/setupprobe.exe")
    expect "desktop link target" "$target" "$(marker_value "$out/desktop-link.txt" target)"
    expect "desktop link arguments" "folder 16" "$(marker_value "$out/desktop-link.txt" arguments)"
    expect "desktop link working folder" "$(winpath "$work/app")" "$(marker_value "$out/desktop-link.txt" workdir)"
    expect "desktop link description" "Demo probe" "$(marker_value "$out/desktop-link.txt" description)"
    expect "desktop link icon" "$target,0" "$(marker_value "$out/desktop-link.txt" icon)"
    expect "program-menu link in its subfolder" yes "$(exists "$programs/Qel Demo/Probe.lnk")"
    probe link "$(winpath "$programs/Qel Demo/Probe.lnk")" >"$out/menu-link.txt"
    expect "program-menu link target" "$target" "$(marker_value "$out/menu-link.txt" target)"
    expect "program-menu link without arguments" "" "$(marker_value "$out/menu-link.txt" arguments)"
    rm -f "$desktop/Demo Link.lnk"
    rm -rf "$programs/Qel Demo"
    ;;
  save_path)
    # The destination chosen for a default is stored under a name made from the default,
    # and offered again by the next run of the same script.
    $GUI_WINE reg delete 'HKCU\Software\Ombrix SFX' /f >/dev/null 2>&1
    installer_with 'SavePath' 'Path=C:\QelFirst' 'Title=Saved Path Demo'
    start_module "$work" setup.exe
    drive wait "Saved Path Demo" 60000
    expect "default destination shown" 'C:\QelFirst' "$(drive text "Saved Path Demo" 101)"
    drive type "Saved Path Demo" 101 "$(winpath "$work/chosen")"
    drive click "Saved Path Demo" 1
    drive gone "Saved Path Demo" 60000
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    stored=$($GUI_WINE reg query 'HKCU\Software\Ombrix SFX' /v 'C%%QelFirst' 2>/dev/null | tr -d '\r' |
      sed -n 's/.*REG_SZ[[:space:]]*//p')
    expect "stored under the default's name" "$(winpath "$work/chosen")" "$stored"
    start_module "$work" setup.exe
    drive wait "Saved Path Demo" 60000
    expect "saved destination offered" "$(winpath "$work/chosen")" "$(drive text "Saved Path Demo" 101)"
    shot saved-path
    drive click "Saved Path Demo" 2
    module_exit
    $GUI_WINE reg delete 'HKCU\Software\Ombrix SFX' /f >/dev/null 2>&1
    ;;
  delete_masks)
    # In a deep destination a mask takes matching files and folders with their contents.
    dest=$work/deep/er/dest
    mkdir -p "$dest/cache.old/inner"
    printf 'x' >"$dest/one.tmp"
    printf 'x' >"$dest/two.tmp"
    printf 'x' >"$dest/cache.old/inner/data"
    printf 'x' >"$dest/keep.txt"
    chmod a-w "$dest/two.tmp"
    installer_with "Path=$(winpath "$dest")" 'Delete=*.tmp' 'Delete=*.old'
    start_module "$work" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "matching files deleted, read-only too" "no no" "$(exists "$dest/one.tmp") $(exists "$dest/two.tmp")"
    expect "matching folder deleted with its contents" no "$(exists "$dest/cache.old")"
    expect "other files kept" yes "$(exists "$dest/keep.txt")"
    expect "files installed" yes "$(exists "$dest/readme.txt")"
    ;;
  delete_root_guard)
    # A wildcard in a drive's root never takes folders: the command stops at the first one.
    root=$out/drive-root
    rm -rf "$root"
    mkdir -p "$root/a.old" "$root/b.old"
    printf 'x' >"$root/a.old/data"
    printf 'x' >"$root/gone.tmp"
    ln -sfn "$root" "$GUI_PREFIX/dosdevices/q:"
    installer_with 'Path=Q:\' 'Delete=*.tmp' 'Delete=*.old'
    start_module "$work" setup.exe /s
    module_exit
    rm -f "$GUI_PREFIX/dosdevices/q:"
    expect "exit code" 0 "$GUI_EXIT"
    expect "files in the root deleted" no "$(exists "$root/gone.tmp")"
    expect "folders in the root kept" "yes yes" "$(exists "$root/a.old/data") $(exists "$root/b.old")"
    ;;
  delete_outside_destination)
    # A mask that climbs out of the destination takes nothing out there: neither the
    # destination's neighbours nor, past the root guard, the folders of the drive's root.
    # A mask into a folder below the destination still works.
    root=$out/drive-root
    rm -rf "$root"
    mkdir -p "$root/deep/dest/sub" "$root/deep/sibling.old" "$root/top.old"
    printf 'x' >"$root/deep/sibling.old/data"
    printf 'x' >"$root/top.old/data"
    printf 'x' >"$root/deep/near.tmp"
    printf 'x' >"$root/deep/dest/sub/inner.tmp"
    ln -sfn "$root" "$GUI_PREFIX/dosdevices/q:"
    installer_with 'Path=Q:\deep\dest' 'Delete=..\*.old' 'Delete=..\..\*.old' 'Delete=..\near.tmp' \
      'Delete=sub\*.tmp'
    start_module "$work" setup.exe /s
    module_exit
    rm -f "$GUI_PREFIX/dosdevices/q:"
    expect "exit code" 0 "$GUI_EXIT"
    expect "neighbours kept" "yes yes" "$(exists "$root/deep/sibling.old/data") $(exists "$root/deep/near.tmp")"
    expect "root folders kept" yes "$(exists "$root/top.old/data")"
    expect "mask below the destination applied" no "$(exists "$root/deep/dest/sub/inner.tmp")"
    expect "files installed" yes "$(exists "$root/deep/dest/readme.txt")"
    ;;
  delete_spares_installer)
    # The installer runs from a folder below the destination: neither a mask that matches
    # it nor one that matches its folder removes it, so the archive can still be read after
    # the Delete pass. Other matches go.
    installer_with "Path=$(winpath "$work")" 'Delete=inst' 'Delete=inst\*.exe' 'Delete=qel.exe'
    mkdir -p "$work/inst"
    mv "$work/setup.exe" "$work/inst/setup.exe"
    start_module "$work/inst" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "installer kept" yes "$(exists "$work/inst/setup.exe")"
    expect "other match deleted" no "$(exists "$work/qel.exe")"
    expect "files installed" yes "$(exists "$work/readme.txt")"
    ;;
  delete_in_use)
    # A program that is running cannot be deleted, only moved: it goes to the first free
    # "<name>.<n>.tmp" and is scheduled for deletion at restart.
    dest=$work/dest
    mkdir -p "$dest"
    cp "$probe_program" "$dest/running.exe"
    printf 'x' >"$dest/running.exe.0.tmp"
    printf 'x' >"$dest/held.txt"
    (cd "$dest" && exec $GUI_WINE ./running.exe hold held.txt 60) >"$out/hold.log" 2>&1 &
    wait_for_file "$out/hold.log"
    installer_with "Path=$(winpath "$dest")" 'Delete=running.exe'
    start_module "$work" setup.exe /s
    module_exit
    expect "exit code" 0 "$GUI_EXIT"
    expect "renamed by the pattern" "no yes" "$(exists "$dest/running.exe") $(exists "$dest/running.exe.1.tmp")"
    pending=$($GUI_WINE reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
      /v PendingFileRenameOperations 2>/dev/null | tr -d '\r')
    case $pending in
      *running.exe.1.tmp*) expect "deletion at restart scheduled" yes yes ;;
      *) expect "deletion at restart scheduled" "running.exe.1.tmp" "$pending" ;;
    esac
    ;;
  *)
    echo "unknown scenario $scenario"
    exit 1
    ;;
esac

[ "$GUI_FAILURES" -eq 0 ]
