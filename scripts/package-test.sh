#!/usr/bin/env bash
# Proves the .deb that `make package` built: lintian finds no error and no
# warning; apt-get installs it, pulling in its Depends; the installed programs
# run; apt-get removes it and none of its files is left. Installs and removes
# the package on this machine, so it runs as root (or with sudo).
#
#   scripts/package-test.sh [BUILD-FOLDER]
set -euo pipefail

build=${1:-build}
package=kelm-programmer
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
debs=("$build"/${package}_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package-test: expected one ${package}_*.deb in $build, found: ${debs[*]}" >&2
  exit 1
fi
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb --field "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package-test: $*" >&2
  exit 1
}

echo "== lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb"

echo "== apt-get install"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$deb"

# The installed programs, from /usr/bin, in a fresh home without a display.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
installed() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
echo "== kelm --version"
installed kelm --version | tee "$work/version.txt"
grep -qF "$version" "$work/version.txt" || fail "kelm --version does not give $version"
echo "== kelm show /usr/share/$package/Default.b"
installed kelm show "/usr/share/$package/Default.b" >"$work/show.txt" || fail "kelm show failed"
[ -s "$work/show.txt" ] || fail "kelm show printed nothing"
echo "== kelm-programmer --screenshot"
installed kelm-programmer --screenshot "$work/window.png" || fail "kelm-programmer --screenshot failed"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "kelm-programmer --screenshot wrote no PNG picture"
mime_type=/usr/share/mime/application/x-kelm-configuration.xml
if command -v update-mime-database >/dev/null; then
  [ -e "$mime_type" ] || fail "the file type of configurations is not in the MIME database"
fi
for page in kelm kelm-programmer kelm-sim; do
  [ -s "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done

# Every file of the package (its folders are shared with other packages).
dpkg-query --listfiles "$package" | while read -r path; do
  [ -d "$path" ] || echo "$path"
done >"$work/files.txt"

echo "== apt-get remove"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$package"
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files.txt"
for folder in "/usr/share/$package" "/usr/share/doc/$package"; do
  [ -e "$folder" ] && left+=("$folder")
done
# The file-type database forgets the type once the package is gone.
[ -e "$mime_type" ] && left+=("$mime_type")
if [ ${#left[@]} -gt 0 ]; then
  fail "left behind after removal: ${left[*]}"
fi
echo "package-test: $(basename "$deb") passed ($(wc -l <"$work/files.txt") files installed and removed)"
