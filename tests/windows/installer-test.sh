#!/usr/bin/env bash
# The installer under Wine: a silent install puts every file of the folder
# into Program Files with a Start-menu entry, the .Kelm association, the
# uninstall entry of Apps & features and the folder on the machine's PATH; the
# programs start from there; a silent uninstall takes every file and key away
# again, puts PATH back as it was, and keeps the data folder.
#
# installer-test.sh SETUP_EXE WINDOWS_FOLDER
set -euo pipefail

setup=$(realpath "${1:?the setup program}")
folder=$(realpath "${2:?the folder KELM Programmer}")
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS installer: $*"; }
fail() { echo "FAIL installer: $*"; failures=$((failures + 1)); }
check() { # description command...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# The editor draws into an X server even for --screenshot under Wine.
timeout -k 5 600 Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 75); do [ -s "$work/display" ] && break; sleep 0.2; done
export DISPLAY=":$(head -n 1 "$work/display")"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8 TZ=Europe/Stockholm
wine wineboot --init >/dev/null 2>&1
wineserver -w

drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/KELM Programmer"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KELM Programmer.lnk"
data="$drive_c/ProgramData/VORN/KELM Programmer (SE)"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELM Programmer'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'

# One value of the registry as "TYPE VALUE", or nothing.
reg_value() { # key value-name (empty: the default value)
  local args=(/v "$2")
  [ -z "$2" ] && args=(/ve)
  wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
path_value() { reg_value "$environment_key" Path; }

path_before=$(path_value)

echo "== silent install"
check "setup /S ends with status 0" wine "$setup" /S
wineserver -w

same_files() {
  (cd "$folder" && find . -type f | LC_ALL=C sort) >"$work/expected"
  (cd "$installed" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) >"$work/got"
  diff "$work/expected" "$work/got" || return 1
  while read -r f; do cmp -s "$folder/$f" "$installed/$f" || { echo "differs: $f"; return 1; }; done <"$work/expected"
}
check "every file of the folder in Program Files, byte for byte" same_files
check "the uninstaller beside them" test -f "$installed/uninstall.exe"
check "a Start-menu entry" test -f "$shortcut"

value_is() { # key name expected
  local got
  got=$(reg_value "$1" "$2")
  [ "$got" = "$3" ] || { echo "$1 $2: '$got', expected '$3'"; return 1; }
}
check ".Kelm names the program's file type" value_is 'HKLM\Software\Classes\.Kelm' "" VORN.KelmConfiguration
# The installer speaks the PC's language: Swedish here, so the file type's name is Swedish.
check "the file type named in Swedish" value_is 'HKLM\Software\Classes\VORN.KelmConfiguration' "" KELM-konfiguration
check ".Kelm files open in the editor" value_is 'HKLM\Software\Classes\VORN.KelmConfiguration\shell\open\command' "" \
  '"C:\Program Files\KELM Programmer\kelm-programmer.exe" "%1"'
for entry in 'DisplayName=KELM Programmer' 'DisplayVersion=1.3.0.173' 'Publisher=VORN' \
  'InstallLocation=C:\Program Files\KELM Programmer' \
  'UninstallString="C:\Program Files\KELM Programmer\uninstall.exe"' \
  'QuietUninstallString="C:\Program Files\KELM Programmer\uninstall.exe" /S' \
  'DisplayIcon=C:\Program Files\KELM Programmer\kelm-programmer.exe,0'; do
  check "uninstall entry ${entry%%=*}" value_is "$uninstall_key" "${entry%%=*}" "${entry#*=}"
done
size_in_kb=$(reg_value "$uninstall_key" EstimatedSize)
folder_kb=$(du -sk "$folder" | cut -f1)
check "uninstall entry EstimatedSize ($((size_in_kb)) KB, the folder $folder_kb KB)" \
  test $((size_in_kb)) -ge $((folder_kb / 2))
check "the machine's PATH gains the folder once" test "$(path_value)" = "$path_before;C:\\Program Files\\KELM Programmer"

echo "== the programs from Program Files"
version=$(cd "$work" && wine cmd /c "kelm --version" 2>/dev/null | tr -d '\r' || true)
check "kelm.exe from a console by its name alone: '$version'" test "$version" = "kelm 1.3.0.173"
picture=$work/started.png
(cd "$work" && timeout -k 5 120 wine "C:\\Program Files\\KELM Programmer\\kelm-programmer.exe" --screenshot "$(winepath -w "$picture")") \
  >/dev/null 2>&1 || true
check "the editor starts and draws its window" test -s "$picture"
check "the editor made its data folder" test -d "$data"
echo kept >"$data/keep-me.Kelm"

echo "== silent uninstall"
check "uninstall /S ends with status 0" wine "$installed/uninstall.exe" /S
# The uninstaller runs on from a copy of itself: wait for it.
wineserver -w
check "no file left in Program Files" test ! -e "$installed"
check "no Start-menu entry" test ! -e "$shortcut"
check "no .Kelm association" sh -c "! wine reg query 'HKLM\\Software\\Classes\\.Kelm' >/dev/null 2>&1"
check "no file type key" sh -c "! wine reg query 'HKLM\\Software\\Classes\\VORN.KelmConfiguration' >/dev/null 2>&1"
check "no uninstall entry" sh -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "PATH as before the install" test "$(path_value)" = "$path_before"
check "the data folder kept" test -f "$data/keep-me.Kelm"

[ "$failures" -eq 0 ] || { echo "installer: $failures failed"; exit 1; }
echo "installer: all passed"
