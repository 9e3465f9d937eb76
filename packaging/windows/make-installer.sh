#!/bin/sh
# Packs the laid-out Windows program folder into the NSIS installer and a zip
# of the same folder for use without installing.
#   make-installer.sh LAYOUT_FOLDER VERSION OUTPUT_FOLDER
set -eu
layout=$1
version=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$layout/kelm-programmer.exe" ] && [ -f "$layout/kelm.exe" ] || {
    echo "make-installer.sh: no kelm-programmer.exe and kelm.exe in $layout (run make windows first)" >&2
    exit 1
}
layout=$(cd "$layout" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The install and removal lists, one line per file and folder of the layout,
# so the uninstaller takes away exactly what the installer brought. printf,
# not echo: the shell's echo would read "\f" in "$INSTDIR\fonts" as an escape.
nsis_quote() { printf '%s' "$1" | sed 's/\$/$$/g; s/"/$\\"/g'; }
(
    cd "$layout"
    find . -type d | LC_ALL=C sort | while read -r dir; do
        rel=${dir#./}
        [ "$dir" = . ] && target='$INSTDIR' || target="\$INSTDIR\\$(nsis_quote "$rel" | tr / '\\')"
        printf 'SetOutPath "%s"\n' "$target"
        find "$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r file; do
            printf 'File "%s"\n' "$(nsis_quote "$layout/${file#./}")"
        done
    done
    echo 'SetOutPath "$INSTDIR"'
) > "$work/files.nsh"
(
    cd "$layout"
    find . -type f | LC_ALL=C sort | while read -r file; do
        printf 'Delete "$INSTDIR\\%s"\n' "$(nsis_quote "${file#./}" | tr / '\\')"
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r dir; do
        printf 'RMDir "$INSTDIR\\%s"\n' "$(nsis_quote "${dir#./}" | tr / '\\')"
    done
) > "$work/unfiles.nsh"

mkdir -p "$out"
setup="$out/KELM-Programmer-$version-setup.exe"
zip="$out/KELM-Programmer-$version-windows.zip"
rm -f "$setup" "$zip"
makensis -V2 -NOCD -DVERSION="$version" -DOUTFILE="$setup" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
    "$here/kelm-programmer.nsi"

# The zip holds the folder itself, so it unpacks to "KELM Programmer\".
(cd "$(dirname "$layout")" && cmake -E tar cf "$work/portable.zip" --format=zip -- "$(basename "$layout")")
mv "$work/portable.zip" "$zip"
ls -l "$setup" "$zip"
