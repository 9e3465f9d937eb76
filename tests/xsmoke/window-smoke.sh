#!/usr/bin/env bash
# The editor under a real X server (Xvfb, the xcb platform), driven by keys as
# a person would: open with a file argument, read from the simulated unit,
# answer the boxes, write, look at the radio-code dialog and the About box,
# quit. Checks every title as the window system sees it (_NET_WM_NAME), the
# window's icon (_NET_WM_ICON), and that each box sits centred over the main
# window.
#
# window-smoke.sh KELM-PROGRAMMER KELM-SIM
set -euo pipefail

programmer=$1
sim=$2
work=$(mktemp -d)
xvfb_pid=""
sim_pid=""
editor_pid=""
watchdog_pid=""

cleanup() {
  for pid in "$watchdog_pid" "$editor_pid" "$sim_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

fail() {
  echo "window smoke: $*" >&2
  echo "--- editor output:" >&2
  cat "$work/editor.out" >&2 2>/dev/null || true
  exit 1
}

# Runs "$@" every 0.1 s until it succeeds, for at most $1 seconds.
wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

export LC_ALL=C.UTF-8

# Never hang: the script gives up on its own before the test's time limit, and
# the server and the simulator end by themselves even if the script is killed
# (the editor ends with its X server).
(
  trap 'kill "$sleeper"; exit 0' TERM
  sleep 100 &
  sleeper=$!
  wait "$sleeper" && kill -TERM $$
) >/dev/null 2>&1 &
watchdog_pid=$!

# An X server of our own on the first free display.
timeout -k 5 150 Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
wait_until 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
export DISPLAY=":$(head -n 1 "$work/display")"

timeout -k 5 150 "$sim" --memory-out "$work/unit.bin" >"$work/sim.out" 2>&1 &
sim_pid=$!
wait_until 10 test -s "$work/sim.out" || fail "kelm-sim printed no device"
port=$(head -n 1 "$work/sim.out")

file="$work/Dörr3.Kelm"
cp "$(dirname "$programmer")/Default.b" "$file"
HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  "$programmer" --port "$port" "$file" >"$work/editor.out" 2>&1 &
editor_pid=$!

title_of() {
  xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# The editor's shown windows of the dialog type (boxes and dialogs, not menus).
dialogs() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w"
  done
  return 0
}

# The first shown dialog titled $1.
dialog_titled() {
  local w
  for w in $(dialogs); do
    if [ "$(title_of "$w")" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# Waits for a dialog titled $1; prints its window.
expect_dialog() {
  wait_until 20 dialog_titled "$1" >/dev/null \
    || fail "no dialog titled '$1' (shown: $(for d in $(dialogs); do echo "'$(title_of "$d")'"; done))"
  dialog_titled "$1"
}

shown() {
  xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | grep -qx "$1"
}

gone() {
  ! shown "$1"
}

expect_gone() {
  wait_until 10 gone "$1" || fail "'$(title_of "$1")' did not close"
}

main_titled() {
  [ "$(title_of "$main")" = "$1" ]
}

expect_main_title() {
  wait_until 20 main_titled "$1" || fail "main window titled '$(title_of "$main")', expected '$1'"
}

centre_of() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2}
    END {print int(x + w / 2) "," int(y + h / 2)}'
}

expect_centred() {
  local a b
  a=$(centre_of "$1")
  b=$(centre_of "$main")
  local dx=$((${a%,*} - ${b%,*})) dy=$((${a#*,} - ${b#*,}))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "'$(title_of "$1")' centred at $a, main window at $b"
}

keys_to() {
  local w=$1
  shift
  timeout 15 xdotool windowfocus --sync "$w" key --delay 50 "$@" || fail "keys $* did not reach $(title_of "$w")"
}

# Answers the box in front with Return (its default button: OK).
answer_box() {
  local box
  box=$(expect_dialog "KELM konfigurering")
  expect_centred "$box"
  keys_to "$box" Return
  expect_gone "$box"
}

wait_until 20 xdotool search --onlyvisible --pid "$editor_pid" >/dev/null || fail "no window"
main=$(xdotool search --onlyvisible --pid "$editor_pid" | head -n 1)
expect_main_title "Dörr3.Kelm - KELM konfigurering"
# The window hands the desktop its icon (task bar, title bar, window switcher);
# the toolkit may set the property a moment after the title.
has_icon() {
  xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (48 x 48)'
}
wait_until 10 has_icon || fail "the window gives the desktop no 48x48 icon"

# Read: "Avläsning klar" in a box, then the title of a configuration read from the unit.
keys_to "$main" ctrl+r
answer_box
expect_main_title "(Avläst från KELM) - KELM konfigurering"

# Write: the unit's memory is rewritten; every box on the way is answered.
before=$(md5sum <"$work/unit.bin")
keys_to "$main" ctrl+w
answer_box
while dialog_titled "KELM konfigurering" >/dev/null; do answer_box; done
[ "$(md5sum <"$work/unit.bin")" != "$before" ] || fail "the write did not reach the unit"
expect_main_title "(Avläst från KELM) - KELM konfigurering"

# Kommunikation > Ändra enhetens radiokoder (the last item): the first new
# code becomes FFFF, which is reported while typing, the others 2222..5555;
# Tab to "Skriv till enhet" and Enter writes them to the unit.
keys_to "$main" alt+k Up Return
codes=$(expect_dialog "Ändra enhetens radiokoder")
expect_centred "$codes"
keys_to "$codes" End BackSpace BackSpace BackSpace BackSpace f f f f
answer_box
keys_to "$codes" Tab End BackSpace BackSpace BackSpace BackSpace 2 2 2 2 \
  Tab End BackSpace BackSpace BackSpace BackSpace 3 3 3 3 \
  Tab End BackSpace BackSpace BackSpace BackSpace 4 4 4 4 \
  Tab End BackSpace BackSpace BackSpace BackSpace 5 5 5 5 Tab Return
expect_gone "$codes"
answer_box
[ "$(od -An -tx1 -j4 -N10 "$work/unit.bin" | tr -d ' ')" = "ffff2222333344445555" ] \
  || fail "the unit did not get the new codes: $(od -An -tx1 -N16 "$work/unit.bin")"

# The unit now holds FFFF: the report comes before the dialog shows, and
# still sits over the main window.
keys_to "$main" alt+k Up Return
answer_box
codes=$(expect_dialog "Ändra enhetens radiokoder")
keys_to "$codes" Escape
expect_gone "$codes"

# Hjälp > Om...
keys_to "$main" alt+h Return
about=$(expect_dialog "Om KELM konfigurering")
expect_centred "$about"
keys_to "$about" Return
expect_gone "$about"

# Arkiv > Avsluta, answered No: the editor ends.
keys_to "$main" alt+a a
box=$(expect_dialog "KELM konfigurering")
expect_centred "$box"
keys_to "$box" alt+n
editor_ended() {
  ! kill -0 "$editor_pid"
}
wait_until 20 editor_ended || fail "the editor did not end"
wait "$editor_pid" || fail "the editor ended with status $?"
editor_pid=""
echo "window smoke: passed on $DISPLAY"
