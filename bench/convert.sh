#!/usr/bin/env bash
# The conversions S, P, L and E on a 5 MB ZIP: the time from the caller's
# Enter at the name prompt to the completion text, against unzip and the
# reference writer doing the same work (SEA arc for ARC and PAK, jlha for
# LZH; for E, the stub and the ZIP joined, zip -A moving the offsets, and the
# copy beside the ZIP and the deletion the door also has the interpreter
# do). Best of several runs; a ratio is our time
# over theirs (below 1: we are faster; aim: at most 1.0).
#   bench/convert.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:?usage: convert.sh BUILD_DIR}" && pwd)
runs=${CONVERT_BENCH_RUNS:-3}
for program in quarlo quarlo-command libexec/pkunzip libexec/pak libexec/lharc libexec/zip2exe; do
  [ -x "$build/$program" ] || { echo "convert: $build/$program not built, skipped"; exit 0; }
done
for tool in zip unzip arc jlha python3; do
  command -v $tool >/dev/null || { echo "convert: $tool not installed, skipped"; exit 0; }
done

source "$(dirname "$0")/lib/scratch.bash"
new_scratch board
cd "$board"
printf '%s\r\n' A B C D E F G H I 0 10 >DORINFO1.DEF
printf 'C:\\FILES 0 Files\r\n' >VEDEZIDA.CTL
ln -s "$build/quarlo-command" COMMAND.COM
mkdir FILES src

# About 5 MB of ZIP: board news that deflates well, and bytes that do not.
(cd src &&
  awk 'BEGIN { for (i = 0; i < 160000; i++) printf "%08d The board news of day %d: %d callers, %d uploads\r\n", i, i % 365, (i * 7919) % 1000, (i * 104729) % 97 }' >NEWS.TXT &&
  head -c 3500000 /dev/urandom >NOISE.BIN &&
  head -c 400000 /dev/urandom | od -An -tx1 >HEXDUMP.TXT &&
  zip -q -X ../FILES/GAMES.ZIP NEWS.TXT NOISE.BIN HEXDUMP.TXT)
zip_kb=$(du -k FILES/GAMES.ZIP | cut -f1)
unpacked_kb=$(du -ck src/* | tail -1 | cut -f1)
rm -rf src

# One conversion through the door on pipes; prints the milliseconds from
# the name's Enter to the completion text.
door_ms() {
  QUARLO_DRIVE_C=$board python3 - "$build/quarlo" "$1" <<'EOF'
import os, subprocess, sys, time
door, letter = sys.argv[1], sys.argv[2]
p = subprocess.Popen([door, "/r"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.DEVNULL, cwd=os.environ["QUARLO_DRIVE_C"])
seen = b""
def wait_for(text):
    global seen
    while text not in seen:
        chunk = os.read(p.stdout.fileno(), 65536)
        if not chunk:
            sys.exit("the door ended before " + text.decode())
        seen += chunk
p.stdin.write(letter.encode() + b"\r\n"); p.stdin.flush()
wait_for(b"(No Extension) > ")
start = time.monotonic()
p.stdin.write(b"GAMES\r\n"); p.stdin.flush()
wait_for(b"The file is GAMES" if letter == "E" else b"Conversion complete, file is GAMES")
elapsed = time.monotonic() - start
p.stdin.write(b"\r\nq\r\n"); p.stdin.close()
p.stdout.read(); p.wait()
print("%.0f" % (elapsed * 1000))
EOF
}

best_ms=0
best_door() {  # letter: the best of $runs, into best_ms
  local t
  best_ms=0
  for ((r = 0; r < runs; r++)); do
    rm -f FILES/GAMES.ARC FILES/GAMES.PAK FILES/GAMES.LZH FILES/GAMES.EXE KILLARCS.BAT
    t=$(door_ms "$1")
    if [ $best_ms -eq 0 ] || [ $t -lt $best_ms ]; then best_ms=$t; fi
  done
}
best_reference() {  # shell command run in a fresh directory: the best of $runs, into best_ms
  local start end t
  best_ms=0
  for ((r = 0; r < runs; r++)); do
    rm -rf ref && mkdir ref
    start=$(date +%s%N)
    (cd ref && eval "$1") >/dev/null 2>&1 </dev/null || true
    end=$(date +%s%N)
    t=$(((end - start) / 1000000))
    if [ $best_ms -eq 0 ] || [ $t -lt $best_ms ]; then best_ms=$t; fi
  done
  rm -rf ref
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

zip=$board/FILES/GAMES.ZIP
ours_label=door
echo "converting a ZIP of $zip_kb KB ($unpacked_kb KB unpacked), Enter to completion text, best of $runs:"
report() {  # label ours theirs theirs-label
  printf '  %-3s %-7s %6d ms   %-28s %6d ms   ratio %s\n' "$1" "$ours_label" "$2" "$4" "$3" \
    "$(ratio "$2" "$3")"
  if [ "$ours_label" = door ]; then
    table_row "door: $1 of a $zip_kb KB ZIP, Enter to completion" "$2 ms" "$4: $3 ms" "$(ratio "$2" "$3")" "at most 1.0"
  else
    table_row "step: ${1:-unpack} alone" "$2 ms" "$4: $3 ms" "$(ratio "$2" "$3")" "at most 1.0"
  fi
}
best_door S
ours=$best_ms
best_reference "mkdir u && cd u && unzip -qo '$zip' && arc a ../OUT.ARC *"
report S $ours $best_ms "unzip + arc a"
best_door P
ours=$best_ms
best_reference "mkdir u && cd u && unzip -qo '$zip' && arc a ../OUT.ARC *"
report P $ours $best_ms "unzip + arc a"
best_door L
ours=$best_ms
best_reference "mkdir u && cd u && unzip -qo '$zip' && jlha a ../OUT.LZH *"
report L $ours $best_ms "unzip + jlha a"
best_door E
ours=$best_ms
best_reference "cat '$build/libexec/sfxstub.exe' '$zip' >OUT.EXE && zip -qA OUT.EXE && cp OUT.EXE ../OUT.EXE && rm OUT.EXE"
report E $ours $best_ms "stub+ZIP, zip -A, cp, rm"

# Where the time goes: each step alone, on the same files.
echo "the steps alone, best of $runs:"
ours_label=ours
mkdir -p unpacked
best_reference "cd ../unpacked && QUARLO_DRIVE_C='$board' '$build/libexec/pkunzip' -o 'C:\\FILES\\GAMES'"
ours=$best_ms
best_reference "unzip -qo '$zip'"
report "" $ours $best_ms "PKUNZIP -o / unzip"
step() {  # label our-command their-command their-label: packs the unpacked files
  best_reference "cd ../unpacked && rm -f ../OUT.* && QUARLO_DRIVE_C='$board' $2"
  ours=$best_ms
  best_reference "cd ../unpacked && rm -f ../OUT.* && $3"
  report "$1" $ours $best_ms "$4"
}
step S "'$build/libexec/pak' A /WA /C 'C:\\OUT.ARC'" "arc a ../OUT.ARC *" "arc a"
step P "'$build/libexec/pak' A /WA 'C:\\OUT.PAK'" "arc a ../OUT.ARC *" "arc a"
step L "'$build/libexec/lharc' a /m 'C:\\OUT.LZH'" "jlha a ../OUT.LZH *" "jlha a"
rm -rf unpacked OUT.*
