#!/usr/bin/env bash
# The interpreter's TYPE on a 50 MB FILES.BBS against cat (under LC_ALL=C,
# so that cat opens no locale files), to /dev/null and into a
# pseudo-terminal drained by another process. Two files: lines ended in LF
# alone, as a Linux host writes them, which TYPE turns into CR LF; and lines
# ended in CR LF, as DOS wrote them, which go out as they are. Each ratio is
# the median over rounds of the ratio within a round (bench/timer.c).
# Aim: at most 1.5 times cat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: type.sh BUILD_DIR}" && pwd)
interpreter=$build/quarlo-command
rounds=${TYPE_BENCH_ROUNDS:-9}
[ -x "$interpreter" ] || { echo "type: $interpreter not built, skipped"; exit 0; }
source "$here/common.bash"

board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
build_timer "$board"
cd "$board"
export QUARLO_DRIVE_C=$board
# A file listing as boards keep them: a name, a size, a date, a description.
awk 'BEGIN { for (i = 0; ; i++) printf "GAME%04d.ZIP %8d %02d-%02d-%02d  A game of the board, number %d of many\n", i % 10000, (i * 7919) % 9999999, i % 12 + 1, i % 28 + 1, 80 + i % 20, i }' \
  2>/dev/null | head -c 50000000 >LF.BBS || true
sed 's/$/\r/' LF.BBS >CRLF.BBS

machine_line
echo "TYPE of a 50 MB file listing, $rounds rounds, medians:"
for file in LF.BBS CRLF.BBS; do
  "$interpreter" " /C TYPE $file" >/dev/null  # warms the page cache
  for out in null pty; do
    # LC_ALL=C for the timer and so for both commands (through env, cat
    # would pay a second exec).
    LC_ALL=C "$board/timer" "$rounds" -o "$out" \
      -- "$interpreter" " /C TYPE $file" \
      -- cat "$file" >"$board/rounds" 2>/dev/null
    printf '  %-8s to %-4s  TYPE %7.1f ms  cat %7.1f ms  ratio %5.2f (aim: at most 1.5)\n' "$file" "$out" \
      "$(median_of '$1 / 1e6' <"$board/rounds")" "$(median_of '$2 / 1e6' <"$board/rounds")" \
      "$(median_of '$1 / $2' <"$board/rounds")"
    table_row "TYPE: 50 MB listing ($file, to $out)" "$(printf '%.1f ms' "$(median_of '$1 / 1e6' <"$board/rounds")")" \
      "cat: $(printf '%.1f ms' "$(median_of '$2 / 1e6' <"$board/rounds")")" \
      "$(printf '%.2f' "$(median_of '$1 / $2' <"$board/rounds")")" "at most 1.5"
  done
done
if command -v valgrind >/dev/null; then
  head -c 5000000 LF.BBS >SMALL.BBS
  ir() { LC_ALL=C valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*refs: *//p' | tr -d ,; }
  awk -v t="$(ir "$interpreter" " /C TYPE SMALL.BBS")" -v c="$(ir cat SMALL.BBS)" \
    'BEGIN { printf "  instructions for 5 MB (LF): TYPE %d, cat %d\n", t, c }'
fi
