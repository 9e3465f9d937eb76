#!/usr/bin/env bash
# Proves the .deb that `make package` built: lintian finds no error and no
# warning; the programs are hardened as Debian builds them; and in a clean
# Debian 12 root (debootstrap --variant=minbase) apt-get installs what its
# Depends names and then the package, which needs nothing more; an ordinary
# user runs each installed program there; and a purge of the package leaves
# the root as it was before it came.
#
# The clean root is made once below BUILD-FOLDER/debian-root/ and reused:
# each run works in a fresh copy of it, and the Debian packages the install
# downloads are kept there for the next run. Needs root (chroot, mount).
#
#   scripts/package-test.sh [BUILD-FOLDER]
set -euo pipefail

build=${1:-build}
package=kelm-programmer
started=$(date +%s)

fail() {
  echo "package-test: $*" >&2
  exit 1
}

# A step's heading, with the seconds since the start.
step() {
  echo "== $* [$(($(date +%s) - started)) s]"
}

[ "$(id -u)" -eq 0 ] || fail "needs root for chroot and mount (run it with sudo)"
debs=("$build"/${package}_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "expected one ${package}_*.deb in $build, found: ${debs[*]}"
fi
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb --field "$deb" Version)
cache=$(realpath "$build")/debian-root
base=$cache/base
root=$cache/run
mkdir -p "$cache/debs"

# Everything mounted below the root is unmounted however the script ends, so
# that no later `rm -rf` reaches the machine's own /proc or /dev/pts.
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
  done
  mounts=()
  if [ -n "${sim_pid:-}" ]; then
    kill "$sim_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step "lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb"

# Stack protector, fortified calls and immediate binding, as dpkg-buildflags
# asks, and no compiler identification left in the programs. A program may
# make no call whose buffer size the compiler knows, so fortified calls are
# asked of the programs together.
step "hardening"
unpacked=$cache/unpacked
rm -rf "$unpacked"
dpkg-deb --extract "$deb" "$unpacked"
fortified=()
for program in kelm kelm-programmer kelm-sim; do
  binary=$unpacked/usr/bin/$program
  dynamic=$(readelf -W --dynamic "$binary")
  headers=$(readelf -W --program-headers "$binary")
  symbols=$(readelf -W --dyn-syms "$binary")
  sections=$(readelf -W --section-headers "$binary")
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$program is not linked with -z now"
  grep -q GNU_RELRO <<<"$headers" || fail "$program has no read-only relocations"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  if grep -q '__[a-z]*_chk@' <<<"$symbols"; then
    fortified+=("$program")
  fi
  ! grep -q '\.comment' <<<"$sections" || fail "$program keeps its .comment section"
done
[ ${#fortified[@]} -gt 0 ] || fail "no program calls a fortified function: built without _FORTIFY_SOURCE"
echo "bind now, read-only relocations, stack protector, no .comment; fortified calls in: ${fortified[*]}"
rm -rf "$unpacked"

# The clean root, made once: Debian 12 from the mirror this machine uses, an
# ordinary user, and the package lists.
mirror=$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true) |
  awk '/^deb / && $0 ~ / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }
       /^URIs:/ && $2 ~ /debian\/?$/ { print $2; exit }' || true)
mirror=${mirror:-http://deb.debian.org/debian}
if [ ! -e "$cache/base.ready" ]; then
  step "debootstrap --variant=minbase bookworm ($mirror), kept in $base"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    fail "debootstrap failed; see $cache/debootstrap.log"
  echo "deb $mirror bookworm main" >"$base/etc/apt/sources.list"
  chroot "$base" useradd --create-home --shell /bin/sh technician
  chroot "$base" apt-get update -q >/dev/null
  rm -f "$base"/var/cache/apt/archives/*.deb
  touch "$cache/base.ready"
fi

step "a fresh copy of the clean root"
# A run that was killed outright may have left its mounts behind.
awk -v below="$root/" 'index($2, below) == 1 { print $2 }' /proc/mounts | sort -r | while read -r stale; do
  umount -l "$stale"
done
rm -rf "$root"
cp -a "$base" "$root"
# A throw-away root: dpkg need not wait for every file to reach the disk.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
find "$cache/debs" -name '*.deb' -exec cp -l {} "$root/var/cache/apt/archives/" \;
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" && mounts+=("$root/dev/pts")
rm -f "$root/dev/ptmx"
ln -s pts/ptmx "$root/dev/ptmx"

# Every path of the root apart from the ones that change by themselves.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./home -o -path ./var/cache \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./run \) -prune -o -print) | sort
}
apt_get() {
  local log=$1
  shift
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    fail "apt-get $* failed"
  }
}

# First exactly what the package's Depends names, pulled in by apt-get from
# the mirror into the clean root; the root is then taken as it stands, so that
# the purge at the end must bring it back to that, files the dependencies
# generate for the package (the MIME database) included.
step "apt-get install the Depends from $mirror"
mapfile -t depends < <(dpkg-deb --field "$deb" Depends | sed -e 's/([^)]*)//g' | tr ',' '\n' | tr -d ' ')
apt_get "$cache/depends.log" install "${depends[@]}"
grep -c '^Unpacking' "$cache/depends.log" | sed 's/^/packages unpacked: /'
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -ln {} "$cache/debs/" \;
snapshot >"$cache/before.txt"

step "apt-get install $(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_get "$cache/install.log" install "/tmp/$(basename "$deb")"
grep -q '^0 upgraded, 1 newly installed' "$cache/install.log" ||
  fail "the package needs more than its Depends: $(grep 'newly installed' "$cache/install.log")"

# The installed programs as the ordinary user, in a home of its own, without
# a display.
as_user() {
  chroot --userspec=technician:technician "$root" env -i PATH=/usr/bin:/bin HOME=/home/technician \
    XDG_RUNTIME_DIR=/tmp/run LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}
mkdir -p "$root/tmp/run" "$root/tmp/out"
chroot "$root" chown technician:technician /tmp/run /tmp/out
chmod 700 "$root/tmp/run"

step "kelm --version"
as_user kelm --version | tee "$cache/version.txt"
grep -qF "$version" "$cache/version.txt" || fail "kelm --version does not give $version"

step "kelm show /usr/share/$package/Default.b"
as_user kelm show "/usr/share/$package/Default.b" >"$cache/show.txt" || fail "kelm show failed"
[ -s "$cache/show.txt" ] || fail "kelm show printed nothing"

step "kelm-programmer --screenshot (offscreen platform plugin)"
as_user kelm-programmer --screenshot /tmp/out/window.png || fail "kelm-programmer --screenshot failed"
[ "$(head -c 8 "$root/tmp/out/window.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "kelm-programmer --screenshot wrote no PNG picture"

step "kelm-sim, kelm read --port, kelm history"
# Started without the shell function, so that its process is the one killed.
chroot --userspec=technician:technician "$root" env -i PATH=/usr/bin:/bin HOME=/home/technician LANG=C.UTF-8 \
  kelm-sim >"$cache/sim.txt" 2>&1 &
sim_pid=$!
for _ in $(seq 300); do
  [ -s "$cache/sim.txt" ] || ! kill -0 "$sim_pid" 2>/dev/null && break
  sleep 0.1
done
port=$(head -n 1 "$cache/sim.txt")
[[ "$port" == /dev/pts/* ]] || fail "kelm-sim printed no port: $(cat "$cache/sim.txt")"
as_user kelm read --port "$port" -o /tmp/out/unit.Kelm || fail "kelm read through the simulator failed"
[ "$(stat -c %s "$root/tmp/out/unit.Kelm")" -gt 0 ] || fail "kelm read saved nothing"
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
sim_pid=
as_user kelm history >"$cache/history.txt" || fail "kelm history failed"
cat "$cache/history.txt"
# The simulated unit's serial number is 100001.
[ "$(awk -F '\t' '$2 == "read" && $3 == "0" && $4 == "100001"' "$cache/history.txt" | wc -l)" -eq 1 ] ||
  fail "kelm history does not show the one read"

for page in kelm kelm-programmer kelm-sim; do
  [ -s "$root/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done
[ -s "$root/usr/share/icons/hicolor/48x48/apps/$package.png" ] || fail "no 48x48 icon"
if [ -x "$root/usr/bin/update-mime-database" ]; then
  [ -e "$root/usr/share/mime/application/x-kelm-configuration.xml" ] ||
    fail "the file type of configurations is not in the MIME database"
fi

step "apt-get purge"
apt_get "$cache/purge.log" purge "$package"
! chroot "$root" dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still knows $package after the purge"
snapshot >"$cache/after.txt"
if ! diff "$cache/before.txt" "$cache/after.txt" >"$cache/leftovers.txt"; then
  echo "left behind or removed by the package's install and purge:" >&2
  cat "$cache/leftovers.txt" >&2
  fail "the root is not as it was before the install"
fi
echo "leftovers: none"

cleanup
rm -rf "$root"
echo "package-test: $(basename "$deb") passed in $(($(date +%s) - started)) s"
