#!/usr/bin/env bash
# Proves the Windows folder holds exactly the DLLs its programs load: walks the
# import tables (objdump -p) from the two programs and the plugins Qt loads at
# run time, through every DLL shipped beside them. Fails when an import is
# neither shipped nor part of Windows, when a shipped DLL is not reached, or
# when a plugin the programs need is missing.
# Usage: check-dlls.sh "build-windows/KELM Programmer"
set -euo pipefail
folder=${1:?folder}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# DLLs that come with Windows itself (lower case). api-ms-win-* sets too.
system_dlls=" advapi32.dll authz.dll bcrypt.dll cfgmgr32.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d9.dll
 d3d11.dll d3d12.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll
 ntdll.dll ole32.dll oleaut32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll
 version.dll winmm.dll winspool.drv ws2_32.dll wtsapi32.dll "
system_dlls=" $(echo $system_dlls) "
required_plugins=(platforms/qwindows.dll sqldrivers/qsqlite.dll styles/qwindowsvistastyle.dll)

status=0
fail() { echo "check-dlls: $*" >&2; status=1; }

for plugin in "${required_plugins[@]}"; do
  [ -f "$folder/$plugin" ] || fail "missing plugin $plugin"
done

imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r'; }

declare -A shipped=() reached=()
for dll in "$folder"/*.dll; do
  [ -e "$dll" ] || continue
  name=$(basename "$dll" | tr 'A-Z' 'a-z')
  shipped[$name]=$dll
done

queue=("$folder/kelm-programmer.exe" "$folder/kelm.exe")
for plugin in "$folder"/*/*.dll; do queue+=("$plugin"); done
for f in "${queue[@]:0:2}"; do [ -f "$f" ] || fail "missing program $(basename "$f")"; done
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  [ -f "$file" ] || continue
  while read -r dll; do
    [ -n "$dll" ] || continue
    if [ -n "${shipped[$dll]:-}" ]; then
      if [ -z "${reached[$dll]:-}" ]; then
        reached[$dll]=1
        queue+=("${shipped[$dll]}")
      fi
    elif [[ "$system_dlls" != *" $dll "* && "$dll" != api-ms-win-* ]]; then
      fail "$(basename "$file") needs $dll, which is neither shipped nor part of Windows"
    fi
  done < <(imports "$file")
done
for dll in "${!shipped[@]}"; do
  [ -n "${reached[$dll]:-}" ] || fail "$dll is shipped but nothing loads it"
done
[ $status -eq 0 ] && echo "check-dlls: ${#shipped[@]} DLLs and ${#required_plugins[@]} plugins, each needed, none missing"
exit $status
