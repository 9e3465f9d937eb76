#!/usr/bin/env bash
# The Windows editor under Wine in Xvfb, driven by keys as a technician would:
# it starts titled "(Standard) - KELM konfigurering", reads the simulated unit,
# writes it back, and every box on the way is answered; once with --demo (the
# unit inside the program, through the in-memory pipe) and once with the Linux
# kelm-sim on a pseudo-terminal that Wine maps to COM5. Then the editor draws its window
# into a picture (kept as $SCREENSHOT when that is set).
#
# window-test.sh WINDOWS_FOLDER KELM_SIM
set -euo pipefail

folder=$(realpath "${1:?the folder KELM Programmer}")
sim=$(realpath "${2:?kelm-sim}")
work=$(mktemp -d)
xvfb_pid=""
sim_pid=""
editor_pid=""

cleanup() {
  for pid in "$editor_pid" "$sim_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL window under Wine: $*" >&2
  echo "--- shown windows:" >&2
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done >&2 || true
  echo "--- editor output:" >&2
  tail -n 20 "$work/editor.out" >&2 2>/dev/null || true
  echo "--- link trace:" >&2
  tail -n 20 "$work/trace.txt" >&2 2>/dev/null || true
  exit 1
}

# Runs "$@" every 0.2 s until it succeeds, for at most $1 seconds.
wait_until() {
  local tries=$(($1 * 5))
  shift
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}

timeout -k 5 600 Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
wait_until 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
export DISPLAY=":$(head -n 1 "$work/display")"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8 TZ=Europe/Stockholm
wine wineboot --init >/dev/null 2>&1
wineserver -w

# A shown window whose title is exactly $1 (a regular expression).
window_titled() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .
}

expect_window() {
  wait_until "${2:-30}" window_titled "$1" >/dev/null || fail "no window titled '$1'"
  window_titled "$1"
}

keys_to() {
  local w=$1
  shift
  timeout 20 xdotool windowfocus --sync "$w" key --delay 80 "$@" || fail "keys $* did not reach the window"
}

# Answers the box in front with Return (its default button) and waits until it has gone.
answer_box() {
  local box
  box=$(expect_window "KELM konfigurering")
  keys_to "$box" Return
  wait_until 15 sh -c "! xdotool search --onlyvisible --name '^KELM konfigurering\$' | grep -qx $box" \
    || fail "the box did not close"
}

# The link's trace says how each device command ended.
export KELM_TRACE
KELM_TRACE=$(winepath -w "$work/trace.txt")
ended_well() {
  grep -q "# $1 ended: result 0 (success)" "$work/trace.txt" 2>/dev/null || fail "$1 did not succeed"
}

# Starts the editor with the arguments, reads the unit and writes it back by
# keys, answering every box.
drive_editor() { # what arguments...
  local what=$1
  shift
  rm -f "$work/trace.txt"
  (cd "$folder" && exec timeout -k 5 400 wine ./kelm-programmer.exe "$@") >"$work/editor.out" 2>&1 &
  editor_pid=$!
  main=$(expect_window "\(Standard\) - KELM konfigurering" 120)
  echo "PASS window under Wine, $what: started, titled '(Standard) - KELM konfigurering'"

  keys_to "$main" ctrl+r
  answer_box
  # (The title's letters beyond ASCII are matched by any character.)
  expect_window "\(Avl.+st fr.+n KELM\) - KELM konfigurering" >/dev/null
  ended_well "Read From Device"
  echo "PASS window under Wine, $what: Read From Device (Ctrl+R), 'Avläsning klar' answered"

  keys_to "$main" ctrl+w
  answer_box
  while window_titled "KELM konfigurering" >/dev/null; do answer_box; done
  ended_well "Write To Device"
  echo "PASS window under Wine, $what: Write To Device (Ctrl+W), every box answered"

  kill "$editor_pid" 2>/dev/null || true
  wait "$editor_pid" 2>/dev/null || true
  editor_pid=""
  wineserver -k >/dev/null 2>&1 || true
}

# The simulated unit inside the program, through the in-memory pipe.
drive_editor "--demo" --demo

# The window drawn by the program itself, as in docs/window-windows.png.
picture=$work/window-windows.png
(cd "$folder" && timeout -k 5 120 wine ./kelm-programmer.exe --lang sv --screenshot "$(winepath -w "$picture")") \
  >"$work/editor.out" 2>&1 || fail "--screenshot ended with status $?"
head -c 8 "$picture" | od -An -tx1 | tr -d ' \n' | grep -qx 89504e470d0a1a0a || fail "no PNG picture drawn"
echo "PASS window under Wine: drew its window ($(stat -c %s "$picture") bytes)"
if [ -n "${SCREENSHOT:-}" ]; then cp "$picture" "$SCREENSHOT"; fi

# kelm-sim on a pseudo-terminal that Wine maps to COM5; its memory file,
# rewritten after every write, shows what reached the unit.
timeout -k 5 600 "$sim" --memory-out "$work/unit.bin" >"$work/sim.out" 2>&1 &
sim_pid=$!
wait_until 10 test -s "$work/sim.out" || fail "kelm-sim printed no device"
ln -sf "$(head -n 1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com5"
drive_editor "kelm-sim on COM5" --port COM5
# The window wrote the configuration it had read, with the PC's clock stamp
# and its CRC: the unit's memory was rewritten and holds a valid image.
[ -s "$work/unit.bin" ] || fail "the write did not reach kelm-sim's unit"
python3 - "$work/unit.bin" <<'CHECK' || fail "kelm-sim's unit does not hold the image the window wrote"
import sys
b = open(sys.argv[1], "rb").read()[:256]
assert len(b) == 256 and b[248] == 7, "product type"
crc = 0xFF
for byte in b[0:224] + b[240:256]:
    crc ^= byte
    for _ in range(8):
        crc = ((crc << 1) ^ 0xA6) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
assert crc ^ 0xFF == b[224], "CRC"
CHECK
echo "PASS window under Wine, kelm-sim on COM5: the write reached the unit"

exit 0
