#!/usr/bin/env bash
# Start-up of the command interpreter for one built-in command, as the door
# runs it to clear its work directory (" /C ECHO Y >Y"), against the shell a
# Linux board would start for the same (dash: sh -c 'echo Y >Y', which also
# writes the file); /bin/true, which writes nothing, is shown beside it. And
# the start of an archiver: PKUNZIP -t on a ZIP of one tiny member.
# Each ratio is the median over rounds of the ratio within a round (the
# paired timer, bench/timer.c). Aim: at most 1.0 times dash.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: command.sh BUILD_DIR}" && pwd)
interpreter=$build/quarlo-command
pkunzip=$build/libexec/pkunzip
rounds=${COMMAND_BENCH_ROUNDS:-500}
[ -x "$interpreter" ] || { echo "command: $interpreter not built, skipped"; exit 0; }
source "$here/common.bash"

board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
build_timer "$board"
mkdir "$board/_\$LHTMP"
cd "$board/_\$LHTMP"
export QUARLO_DRIVE_C=$board

"$interpreter" " /C ECHO Y >Y"  # warms the page cache, and checks the effect
[ "$(od -An -c Y | tr -d ' ')" = 'Y\r\n' ] || { echo "command: ECHO Y >Y wrote the wrong bytes"; exit 1; }
dash=$(command -v dash || echo /bin/sh)

machine_line
"$board/timer" "$rounds" \
  -- "$interpreter" " /C ECHO Y >Y" \
  -- "$dash" -c 'echo Y >Y' \
  -- /bin/true \
  -- "$interpreter" " /C ECHO Y|DEL *.* >NUL" >"$board/rounds" 2>/dev/null
us() { awk -v n="$1" 'BEGIN { printf "%7.0f us", n / 1000 }'; }
echo "starts: $rounds rounds of each, medians"
echo "quarlo-command \" /C ECHO Y >Y\":           $(us "$(median_of '$1' <"$board/rounds")") a start"
echo "dash -c 'echo Y >Y' (reference):          $(us "$(median_of '$2' <"$board/rounds")") a start"
echo "/bin/true (writes nothing):                $(us "$(median_of '$3' <"$board/rounds")") a start"
echo "quarlo-command \" /C ECHO Y|DEL *.* >NUL\": $(us "$(median_of '$4' <"$board/rounds")") a start (two forked stages)"
printf 'ratio ECHO Y >Y to dash: %.2f (aim: at most 1.0); to /bin/true: %.2f\n' \
  "$(median_of '$1 / $2' <"$board/rounds")" "$(median_of '$1 / $3' <"$board/rounds")"
table_row "interpreter: start for ECHO Y >Y" "$(us "$(median_of '$1' <"$board/rounds")" | tr -s ' ' | sed 's/^ //')" \
  "dash -c: $(us "$(median_of '$2' <"$board/rounds")" | tr -s ' ' | sed 's/^ //')" \
  "$(printf '%.2f' "$(median_of '$1 / $2' <"$board/rounds")")" "at most 1.0"

if [ -x "$pkunzip" ] && command -v zip >/dev/null; then
  echo x >T.TXT
  zip -q TINY.ZIP T.TXT
  "$board/timer" "$rounds" -- "$pkunzip" -t TINY -- /bin/true >"$board/rounds" 2>/dev/null
  echo "PKUNZIP -t on a ZIP of one tiny member: $(us "$(median_of '$1' <"$board/rounds")") a start ($(ldd "$pkunzip" | grep -c 'libstdc++') shared C++ runtime)"
fi
