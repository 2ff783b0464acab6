#!/usr/bin/env bash
# The door's own costs: a short session against cat writing the same bytes,
# the write requests a screen takes, and heap use over long sessions.
#   bench/door.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:-build}" && pwd)
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
cd "$board"
printf '%s\r\n' A B C D E F G H I 1 10 >DORINFO1.DEF
printf 'C:\\FILES 0 Files\r\n' >VEDEZIDA.CTL
mkdir FILES
export QUARLO_DRIVE_C=$board

# 1. A whole short session (start, drop file, ANSI menu, Q) against cat
#    writing the bytes that session writes, 1000 times each.
printf 'q\r\n' >input
"$build/quarlo" /q <input >session.bytes
runs=1000
start=$(date +%s.%N)
for ((i = 0; i < runs; i++)); do "$build/quarlo" /q <input >/dev/null; done
door=$(echo "$(date +%s.%N) - $start" | bc)
start=$(date +%s.%N)
for ((i = 0; i < runs; i++)); do cat session.bytes >/dev/null; done
cat_time=$(echo "$(date +%s.%N) - $start" | bc)
printf 'session x%d: door %.3f s, cat %.3f s, ratio %.2f (aim: within 1.5)\n' \
  "$runs" "$door" "$cat_time" "$(echo "$door / $cat_time" | bc -l)"
table_row "door: short session (start, ANSI menu, Q) x$runs" "$(printf '%.3f s' "$door")" \
  "$(printf 'cat of its bytes %.3f s' "$cat_time")" "$(printf '%.2f' "$(echo "$door / $cat_time" | bc -l)")" "within 1.5"

# 2. Write requests on a device (/dev/null is a character device): one per
#    statement, so the ANSI menu is 24.
#    The door writes with pwritev2 (a write that never waits, where the
#    line allows it) and falls back to write: both are counted.
if command -v strace >/dev/null; then
  strace -f -e trace=write,writev,pwritev2 -o writes.log "$build/quarlo" /q <input >/dev/null
  writes=$(grep -c -E '^[0-9]* *(write|writev|pwritev2)\(1,' writes.log || true)
  printf 'write requests for the ANSI menu and Q: %d (aim: 24)\n' "$writes"
  table_row "door: write requests, ANSI menu and Q" "$writes" "one a statement: 24" "-" "24"
fi

# 3. Heap use: the same allocation count for a 1-cycle and a 1000-cycle
#    session, each cycle a menu and a search; and the peak RSS.
cycle=$'v\r\nNOPE\r\n\r\n'
one=$(printf '%sq\r\n' "$cycle")
many=$(for ((i = 0; i < 1000; i++)); do printf '%s' "$cycle"; done; printf 'q\r\n')
if command -v valgrind >/dev/null; then
  for name in one many; do
    printf '%s' "${!name}" >cycles.$name
    allocs=$(valgrind "$build/quarlo" /q <cycles.$name 2>&1 >/dev/null | sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p')
    printf 'heap allocations, %s-cycle session: %s\n' "$([ $name = one ] && echo 1 || echo 1000)" "$allocs"
    eval "allocs_$name=\$allocs"
  done
  table_row "door: heap allocations, 1000-cycle session" "$allocs_many" "1-cycle session: $allocs_one" "-" "the same"
fi
rss=$(/usr/bin/time -f '%M' "$build/quarlo" /q <cycles.many 2>&1 >/dev/null | tail -1)
printf 'peak RSS, 1000-cycle session: %s KB\n' "$rss"
table_row "door: peak RSS, 1000-cycle session" "$rss KB" "-" "-" "flat"
