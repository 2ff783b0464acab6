#!/usr/bin/env bash
# Memory under large board files, the big cases of the resource tests: the
# door's peak resident memory for a search through a million areas and
# through a control file whose first line is 10 MB, against a board of one
# area; and the interpreter's typing a 100 MB FILES.BBS against cat.
#   bench/bounds.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:?usage: bounds.sh BUILD_DIR}" && pwd)
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
cd "$board"
printf '%s\r\n' A B C D E F G H I 0 10 >DORINFO1.DEF
mkdir -p FILES
ln -s "$build/quarlo-command" COMMAND.COM
export QUARLO_DRIVE_C=$board
peak() { /usr/bin/time -f '%M' -o "$board/peak" "$@" >/dev/null 2>&1 || true; tail -1 "$board/peak"; }
search() { printf 'v\r\nNONE\r\n\r\nq\r\n' | peak "$build/quarlo" /r; }

machine_line
printf 'C:\\FILES 0 Files\r\n' >VEDEZIDA.CTL
one=$(search)
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "C:\\FILES 0 Files\r\n" }' >VEDEZIDA.CTL
start=$(date +%s.%N)
million=$(search)
seconds=$(echo "$(date +%s.%N) - $start" | bc)
{ printf 'C:\\'; head -c 10485760 /dev/zero | tr '\0' A; printf ' 0 Long\r\nC:\\FILES 0 Files\r\n'; } >VEDEZIDA.CTL
long_line=$(search)
echo "door, peak resident memory of a search (a name in no area):"
echo "  one area:                 $one KB"
printf '  1,000,000 areas:          %s KB (%.1f s)\n' "$million" "$seconds"
echo "  a 10 MB control file line: $long_line KB"
table_row "door: peak memory, search of 1,000,000 areas" "$million KB" "one area: $one KB" \
  "$(awk -v a="$million" -v b="$one" 'BEGIN { printf "%.2f", a / b }')" "1.00 (flat)"
table_row "door: peak memory, a 10 MB control file line" "$long_line KB" "one area: $one KB" \
  "$(awk -v a="$long_line" -v b="$one" 'BEGIN { printf "%.2f", a / b }')" "1.00 (flat)"

awk 'BEGIN { for (i = 0; ; i++) printf "GAME%05d.ZIP  A game of the board, number %d\r\n", i % 100000, i }' 2>/dev/null |
  head -c 104857600 >FILES/FILES.BBS || true
head -c 1048576 FILES/FILES.BBS >FILES/SMALL.BBS
typed=$(peak "$build/quarlo-command" ' /C TYPE C:\FILES\FILES.BBS')
small=$(peak "$build/quarlo-command" ' /C TYPE C:\FILES\SMALL.BBS')
cat_kb=$(peak cat FILES/FILES.BBS)
echo "interpreter, peak resident memory typing FILES.BBS:"
echo "  1 MB: $small KB   100 MB: $typed KB   (cat, 100 MB: $cat_kb KB)"
table_row "TYPE: peak memory, a 100 MB FILES.BBS" "$typed KB" "cat: $cat_kb KB; TYPE of 1 MB: $small KB" \
  "$(awk -v a="$typed" -v b="$small" 'BEGIN { printf "%.2f", a / b }')" "1.00 (flat, against 1 MB)"
