#!/bin/bash
# Makes a program's manual page with help2man from the program's own --help,
# so that the page lists the options the program has when it is built, and
# adds the sections of an include file (environment, files, examples). The
# exit statuses that --help lists become the EXIT STATUS section, the only
# one; the include file's ENVIRONMENT section, fuller than the help's
# "Environment:" list, is the only one of its kind. With --commands every command of "PROGRAM --help" gets its own
# part of a COMMANDS section from "PROGRAM COMMAND --help".
#
#   make-manpage.sh PROGRAM VERSION INCLUDE OUTPUT.1.gz [--commands]
set -euo pipefail

program=$1 version=$2 include=$3 output=$4 commands=${5:-}
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The programs run in a throw-away home, in plain English, without a display.
mkdir -p "$work/home" "$work/run" "$work/bin"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=
unset KELM_PORT KELM_TRACE
# A sanitizer build's leak report at exit is no part of a page.
export ASAN_OPTIONS=detect_leaks=0

# A list entry whose name is too long for the column has one blank before its
# text; it gets two like its neighbours, so that it stays an entry of its own.
help_of() {
  "$program" "$@" --help </dev/null 2>/dev/null | awk '
    { indent = match($0, /[^ ]/) - 1 }
    entry && indent == previous && indent > 0 && indent <= 10 && $0 !~ /^ +[^ ]+( [^ ]+)*  / {
      sub(/^ +[^ ]+ /, "& ")
    }
    { entry = $0 ~ /^ +[^ ]+( [^ ]+)*  +[^ ]/; previous = indent; print }'
}

# Roff text: backslashes, hyphens and a leading dot or apostrophe escaped.
roff_filter='
function roff(s) {
  gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s)
  if (s ~ /^[.'"'"']/) s = "\\&" s
  return s
}'

# The help text without its exit statuses and environment, the program named
# in its usage line.
help_of | awk -v name="$name" '
  /^(Exit status|Environment):/ { skip = 1; next }
  skip && /^$/ { skip = 0 }
  skip { next }
  /^Usage: / { sub(/^Usage: +[^ ]+/, "Usage: " name) }
  { print }' >"$work/help.txt"
printf '#!/bin/sh\ncat "%s"\n' "$work/help.txt" >"$work/bin/$name"
chmod +x "$work/bin/$name"

# The exit statuses as a list of the EXIT STATUS section.
help_of | awk "$roff_filter"'
  /^Exit status:/ { inside = 1; print "[EXIT STATUS]"; next }
  inside && /^$/ { exit }
  inside && match($0, /^ *[0-9]+ +/) {
    code = $0; sub(/^ */, "", code); sub(/ .*/, "", code)
    print ".TP"; print ".B " code; print roff(substr($0, RLENGTH + 1)); next
  }
  inside && /^ +[^ ]/ { line = $0; sub(/^ +/, "", line); print roff(line) }' >"$work/status.h2m"

# One part per command: its usage, what it does, and its options.
: >"$work/commands.h2m"
if [ "$commands" = "--commands" ]; then
  echo "[COMMANDS]" >"$work/commands.h2m"
  help_of | awk '/^Commands:/ { inside = 1; next } inside && /^$/ { exit }
                 inside && /^  [a-z]/ { print $1 }' |
  while read -r command; do
    help_of "$command" | awk -v name="$name" "$roff_filter"'
      NR == 1 { sub(/^Usage: +[^ ]+/, name); print ".SS \"" roff($0) "\""; next }
      /^Exit status:/ { skip = 1; next }
      skip && /^$/ { skip = 0 }
      skip || /^Options:$/ || /^ +(-h, )?--help / { next }
      /^Arguments:$/ { arguments = 1; next }
      arguments && /^ +[^ ]+$/ { next }
      /^$/ { if (text) print ".PP"; text = 0; arguments = 0; next }
      match($0, /^ +[^ ]+( [^ ]+)*  +/) && match($0, /^ +/) && RLENGTH <= 10 {
        match($0, /^ +[^ ]+( [^ ]+)*  +/)
        tag = substr($0, 1, RLENGTH); sub(/^ +/, "", tag); sub(/ +$/, "", tag)
        print ".TP"; print ".B " roff(tag); print roff(substr($0, RLENGTH + 1)); text = 1; next
      }
      { line = $0; sub(/^ +/, "", line); print roff(line); text = 1 }' >>"$work/commands.h2m"
  done
fi

includes=(--include="$include")
for generated in "$work/commands.h2m" "$work/status.h2m"; do
  [ -s "$generated" ] && includes+=(--include="$generated")
done
help2man --no-info --section=1 --version-string="$version" \
  --source="KELM Programmer $version" --manual="KELM Programmer" \
  "${includes[@]}" --output="$work/$name.1" "$work/bin/$name"
gzip -9n <"$work/$name.1" >"$output"
