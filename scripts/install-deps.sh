#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those
# missing, and generates the locales the suite runs under; with arguments,
# those packages instead.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  libqt6sql6-sqlite libsqlite3-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core qt6-translations-l10n qt6-l10n-tools locales tzdata
  xvfb xdotool x11-utils
  help2man librsvg2-bin shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl appstream
)
test_locales=(sv_SE.UTF-8 en_US.UTF-8)
[ $# -gt 0 ] && packages=("$@") && test_locales=()

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
missing_locales=()
have_locales=$(locale -a 2>/dev/null || true)
for l in "${test_locales[@]}"; do
  grep -qx "${l%.UTF-8}.utf8" <<<"$have_locales" || missing_locales+=("$l")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_locales[@]} -gt 0 ]; then
  # Listed in /etc/locale.gen, so that a later locale-gen keeps them.
  for l in "${missing_locales[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi
