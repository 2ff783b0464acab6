#!/usr/bin/env bash
# Start-up of the command interpreter for one built-in command, as the door
# runs it to clear its work directory (" /C ECHO Y >Y"), against starting
# /bin/true. The starts are taken in alternating rounds, so that a change in
# the machine's load falls on both alike; figures are microseconds a start.
set -euo pipefail
build=$(cd "${1:?usage: command.sh BUILD_DIR}" && pwd)
interpreter=$build/quarlo-command
runs=${COMMAND_BENCH_RUNS:-1000}
rounds=10
[ -x "$interpreter" ] || { echo "command: $interpreter not built, skipped"; exit 0; }

board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
mkdir "$board/_\$LHTMP"
cd "$board/_\$LHTMP"
export QUARLO_DRIVE_C=$board

"$interpreter" " /C ECHO Y >Y"  # warms the page cache, and checks the effect
[ "$(od -An -c Y | tr -d ' ')" = 'Y\r\n' ] || { echo "command: ECHO Y >Y wrote the wrong bytes"; exit 1; }

declare -A total=([true]=0 [echo]=0 [pipe]=0)
per_round=$((runs / rounds))
time_round() {  # name, command...
  local name=$1 start end
  shift
  start=$(date +%s%N)
  for ((i = 0; i < per_round; i++)); do "$@" || true; done  # DEL finds no file after its first run
  end=$(date +%s%N)
  total[$name]=$((total[$name] + end - start))
}
for ((r = 0; r < rounds; r++)); do
  time_round true /bin/true
  time_round echo "$interpreter" " /C ECHO Y >Y"
  time_round pipe "$interpreter" " /C ECHO Y|DEL *.* >NUL"
done
n=$((per_round * rounds))
us() { echo $((total[$1] / n / 1000)); }
echo "starts: $n of each, in $rounds alternating rounds"
echo "/bin/true:                           $(us true) us a start"
echo "quarlo-command \" /C ECHO Y >Y\":       $(us echo) us a start"
echo "quarlo-command \" /C ECHO Y|DEL *.* >NUL\": $(us pipe) us a start (two forked stages)"
awk -v e="${total[echo]}" -v t="${total[true]}" \
  'BEGIN { printf "ratio ECHO Y >Y to /bin/true: %.2f (aim: within 2)\n", e / t }'
