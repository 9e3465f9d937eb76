#!/usr/bin/env bash
# The Windows build under Wine (make test-windows):
#  1. the folder "KELM Programmer" holds exactly the DLLs its programs load;
#  2. the test programs cross-built for Windows (tests/CMakeLists.txt names
#     them; EXCLUDED.md says what stays out and why), in Swedish and English
#     settings;
#  3. kelm.exe against kelm-sim through COM5, which Wine maps to the
#     simulator's pseudo-terminal: read, write, codes --set and diff --unit
#     give the same bytes and exit statuses as the Linux build's kelm against
#     a simulator of its own; and kelm.exe --lang sv writes the same UTF-8
#     bytes as kelm on Linux;
#  4. the link's own cases on COM5 (ComPort.* of test_link.exe), each
#     against a kelm-sim started with the fault the case is about.
# Each run has a fresh Wine prefix; WINEDEBUG=-all keeps Wine's own notes out.
# Usage: run-tests.sh WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
winbuild=$(realpath "${1:?Windows build folder}")
linuxbuild=$(realpath "${2:?Linux build folder}")
folder="$winbuild/KELM Programmer"
kit=${KELM_WINDOWS_QT:-$winbuild/kit/kelm-win-kit}

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

echo "== DLLs of the Windows folder"
if "$source_dir/tests/windows/check-dlls.sh" "$folder"; then pass "check-dlls"; else fail "check-dlls"; fi

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
started=$(date +%s)
# One server for the whole run, with its own output kept out of the report.
mkdir -p "$WINEPREFIX" && wineserver -p >/dev/null 2>&1
wine wineboot --init >/dev/null 2>&1
echo "Wine prefix made in $(( $(date +%s) - started )) s"

echo "== Test programs under Wine"
# Qt from the kit for the test programs, which do not live in the folder.
export WINEPATH="$(winepath -w "$kit/bin")"
# The widget tests measure text in DejaVu Sans, the window's font, as on
# Linux. Qt's offscreen platform on Windows knows only the fonts of the folder
# QT_QPA_FONTDIR names, and takes the first it has for a family it lacks (the
# dialogs' default), so that folder holds DejaVu Sans alone. The variable is
# set in the prefix's user environment: Wine did not hand the QT_ variables of
# this shell to the programs.
mkdir -p "$work/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$work/fonts/"
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "$(winepath -w "$work/fonts")" /f >/dev/null 2>&1
run_test_program() { # program setting-name environment...
  local program=$1 setting=$2
  shift 2
  local name filter
  name=$(basename "$program" .exe)
  filter=${FILTERS[$name]:-}
  if [ "$setting" = en_US ] && [ -n "${FILTERS_en_US[$name]:-}" ]; then filter=${filter:+$filter:}${FILTERS_en_US[$name]}; fi
  local log=$work/$(basename "$program" .exe)-$setting.log
  if (cd "$winbuild/bin" && env "$@" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$(winepath -w "$kit/plugins")" \
        wine "$program" ${filter:+--gtest_filter=-$filter} >"$log" 2>&1); then
    pass "$(basename "$program") [$setting]: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" | head -n1)"
  else
    fail "$(basename "$program") [$setting]"
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -n 40
  fi
}
# Tests left out under Wine, by program, with the reasons in EXCLUDED.md.
# test_link: ComPort.*, which needs a kelm-sim on COM5 and runs below.
# test_cli: the tests that need a unit, which kelm-sim serves only on a
# pseudo-terminal; kelm.exe against a unit is compared with Linux below.
cli_unit_tests=(
  "CompareHistory.DiffWithTheUnit*" "CompareHistory.DiffWithAUnit*" "CompareHistory.EveryDeviceCommandAddsItsRecord"
  "CompareHistory.AWriteIsLogged*" "CompareHistory.AFailedCommandIsLogged*" "CompareHistory.AGarbageLog*"
  "CompareHistory.ALogThatIsADirectory*"
  "CliTest.DataGoesToStandardOutput*" "CliTest.VerboseWrites*" "CliTest.TheSimulatorWithoutAnImage*"
  "CliTest.Read*" "CliTest.Write*" "CliTest.Codes*" "CliTest.EachWriteKeeps*" "CliTest.QevVersion*"
  "CliTest.SimCommand*" "CliTest.SimTakesTheOptions*" "CliTest.EachFailure*" "CliTest.ABackupThatCannotBeSaved*"
  "CliTest.EveryDeviceCommandNamesAMissingQevAlike" "CliTest.APortWithoutPermission*"
  "CliTest.AByteThatDiffers*" "CliTest.QuietKeeps*" "CliTest.TheUnitsClockIsShown*"
  "CliTest.AStoppedOrImpossibleUnitClock*" "*LateReply.*" "RestoreCli.*"
)
declare -A FILTERS=(
  [test_model]="SummerTimeZonesTest.*"
  [test_link]="ComPort.*"
  [test_cli]="$(IFS=:; echo "${cli_unit_tests[*]}"):CompareHistory.AReadOnlyLogDoesNotStopTheCommand"
)
# Left out in the American setting only: they expect the PC's own locale
# Swedish (decimal comma, dates), which LC_ALL sets for kelm on Linux; under
# Wine the PC's locale is the session's, here American.
declare -A FILTERS_en_US=(
  [test_cli]="CliTest.ShowListsTheShippedDefaultAsTheWindowShowsIt:CliTest.ShowJsonHasStableKeysAndTheSameValues:CliTest.ShowDecodesTheDaylightSavingBlockAsDates:CliTest.ShowSpeaksEnglishWithLangEn:CliTest.DiffListsOnlyTheFieldsThatDiffer:CliTest.DstListsRegionsAndARegionsSixteenYears:CliTest.DstDescribesTheRuleInEveryTimeZoneOfThePc"
)
# The programs this build defines (tests/CMakeLists.txt lists them); an older
# test_*.exe left in the folder is not run, and a missing one fails.
mapfile -t programs <"$winbuild/tests/test-programs.txt"
[ "${#programs[@]}" -gt 0 ] || fail "tests/test-programs.txt names no test program"
for name in "${programs[@]}"; do
  program=$winbuild/bin/$name.exe
  if [ ! -f "$program" ]; then fail "$name.exe: not built"; continue; fi
  run_test_program "$program" sv_SE LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8 TZ=Europe/Stockholm
  run_test_program "$program" en_US LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 TZ=America/New_York
done

echo "== kelm.exe and kelm against the simulator"
export LANG=sv_SE.UTF-8 LC_ALL=sv_SE.UTF-8 TZ=Europe/Stockholm
start_sim() { # kelm-sim options...
  "$linuxbuild/bin/kelm-sim" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
  pts=$(head -n1 "$work/sim.out")
  [ -n "$pts" ] || { echo "FAIL kelm-sim $*: no pseudo-terminal: $(cat "$work/sim.err")"; exit 1; }
}
stop_sim() { kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true; sim_pid=; }

# The same sequence of commands for either system: "run" is the command that
# starts kelm, "port" the port it is to use. Each step leaves NAME.out (standard
# output), NAME.status and, for read -o, the file.
sequence() { # directory run...
  local dir=$1
  shift
  mkdir -p "$dir"
  cp "$source_dir/src/resources/Default.b" "$dir/Dörr.Kelm"
  step() { local name=$1; shift; set +e; (cd "$dir" && "${run[@]}" "$@" >"$name.out" 2>"$name.err"); echo $? >"$dir/$name.status"; set -e; }
  local run=("$@")
  step read-o --lang sv read -o läst.Kelm
  step read --lang sv read
  step diff-before --lang sv diff Dörr.Kelm --unit
  step write --lang sv write Dörr.Kelm --no-backup
  step diff-after --lang sv diff Dörr.Kelm --unit
  step codes-set --lang sv codes --set 1A2B 2B3C 3C4D 4D5E 5E6F --no-backup
  step codes --lang sv codes
  step read-after --lang sv read -o efter.Kelm
  step show-sv --lang sv show Dörr.Kelm
  step show-en --lang en show Dörr.Kelm
  step dst --lang sv dst
  step help --lang sv --help
}

start_sim
# kelm keeps its data under HOME and refuses to run without one.
mkdir -p "$work/linux-home"
HOME=$work/linux-home XDG_DATA_HOME=$work/linux-home/data KELM_PORT=$pts \
  sequence "$work/linux" "$linuxbuild/bin/kelm"
stop_sim

start_sim
ln -sf "$pts" "$WINEPREFIX/dosdevices/com5"
KELM_PORT=COM5 sequence "$work/windows" wine "$folder/kelm.exe"
stop_sim

for name in read-o read diff-before write diff-after codes-set codes read-after show-sv show-en dst help; do
  if ! cmp -s "$work/linux/$name.status" "$work/windows/$name.status"; then
    fail "kelm $name: exit status $(cat "$work/windows/$name.status") on Windows, $(cat "$work/linux/$name.status") on Linux"
    sed 's/^/  windows: /' "$work/windows/$name.err" | head -n 5
  elif ! cmp -s "$work/linux/$name.out" "$work/windows/$name.out"; then
    fail "kelm $name: standard output differs"
    diff "$work/linux/$name.out" "$work/windows/$name.out" | head -n 10
  else
    pass "kelm $name (exit $(cat "$work/linux/$name.status"), $(wc -c <"$work/linux/$name.out") bytes the same)"
  fi
done
[ "$(cat "$work/linux/read-o.status")" = 0 ] || fail "kelm read -o failed on Linux: $(cat "$work/linux/read-o.err")"
if cmp -s "$work/linux/läst.Kelm" "$work/windows/läst.Kelm"; then pass "read -o: the same file"; else fail "read -o: the files differ"; fi
# After a write the unit holds the PC's clock stamp (and the CRC over it),
# which differs between the two runs; every other byte must be the same.
masked() { python3 -c 'import sys; b=bytearray(open(sys.argv[1],"rb").read()); b[224]=0; b[231:238]=bytes(7); sys.stdout.buffer.write(b)' "$1"; }
if [ -f "$work/windows/efter.Kelm" ] && cmp -s <(masked "$work/linux/efter.Kelm") <(masked "$work/windows/efter.Kelm"); then
  pass "after write and codes --set: the unit holds the same bytes but for the clock stamp and its CRC"
else
  fail "after write and codes --set: the units differ"
fi

echo "== The link on COM5 against kelm-sim"
# Each ComPort case of test_link.exe against a simulator of its own, started with
# the fault the case is about. A case missing from this table fails.
declare -A COM_CASES=(
  [OpenSetsTheLineWhateverItWas]=""
  [AnAbsentPortIsACleanOpenFailure]=""
  [PresenceThenReadAndWriteBlocks]=""
  [ASilentUnitTimesOutWithoutSpinning]="--fault silent:16"
  [ALateReplyIsNotTakenForTheNextCommand]="--fault late:1@400"
  [AReplyInPiecesIsPutTogether]="--fault drip:3"
)
comport=$winbuild/bin/test_link.exe
image=$source_dir/src/resources/Default.b
cases=$(cd "$winbuild/bin" && wine "$comport" --gtest_list_tests --gtest_filter='ComPort.*' | tr -d '\r' \
  | sed -n 's/^  \([A-Za-z0-9_]*\).*/\1/p')
[ -n "$cases" ] || fail "test_link.exe lists no ComPort cases"
for case in $cases; do
  if [ -z "${COM_CASES[$case]+set}" ]; then fail "ComPort.$case: not in run-tests.sh's table of simulator faults"; continue; fi
  rm -f "$work/com-memory.bin"
  # shellcheck disable=SC2086 # the options are words
  start_sim --image "$image" --memory-out "$work/com-memory.bin" ${COM_CASES[$case]}
  ln -sf "$pts" "$WINEPREFIX/dosdevices/com5"
  log=$work/comport-$case.log
  if (cd "$winbuild/bin" && KELM_TEST_PORT=COM5 KELM_TEST_IMAGE="$(winepath -w "$image")" \
        KELM_TEST_MEMORY="$(winepath -w "$work/com-memory.bin")" \
        wine "$comport" --gtest_filter="ComPort.$case" >"$log" 2>&1) \
     && grep -q '^\[  PASSED  \] 1 test' "$log"; then
    pass "ComPort.$case (kelm-sim ${COM_CASES[$case]:-as shipped})"
  else
    fail "ComPort.$case (kelm-sim ${COM_CASES[$case]:-as shipped})"
    grep -E 'Failure|Expected|Which is|actual|error' "$log" | head -n 20
  fi
  stop_sim
done

grep -q 'ä\|ö\|å' "$work/windows/help.out" "$work/windows/show-sv.out" \
  && pass "kelm.exe --lang sv: Swedish letters as UTF-8 bytes when redirected" \
  || fail "kelm.exe --lang sv: no Swedish letters in the redirected output"

echo "== $failures failure(s)"
[ "$failures" -eq 0 ]
