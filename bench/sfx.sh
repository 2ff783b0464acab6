#!/usr/bin/env bash
# The self-extractor: the stub's size; the extraction speed of programs
# ZIP2EXE makes of the real DOS archives, run in DOSBox (dynamic core,
# cycles=max), against Info-ZIP unzip of the same ZIP on the host (PKUNZIP
# for Reduced, which unzip lacks); a ZIP of about 1 MB of real text (three
# Deflated members of 2,000,000 bytes of this machine's C headers) in DOSBox
# at its default settings (cycles=auto: 3,000 instructions a millisecond in
# real mode, a 286/386SX-class PC, where the aim is 25 s) and at
# cycles=max; and the instructions an output byte that the stub's decoders
# built for the host spend on each method (callgrind, through
# sfx_stub_decode_bench, counting the decoding alone; the aim for Deflated
# is 15). DOSBox's own start-up (a run of the program's -?) is taken off
# its times. Best of several runs.
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:?usage: sfx.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
zip2exe=$build/libexec/zip2exe
stub=$build/libexec/sfxstub.exe
pkunzip=$build/libexec/pkunzip
legacy=${QUARLO_LEGACY_DIR:-$here/../../shared/testdata/legacy}
runs=${SFX_BENCH_RUNS:-3}
[ -x "$zip2exe" ] && [ -f "$stub" ] || { echo "sfx: zip2exe or the stub not built, skipped"; exit 0; }
command -v dosbox >/dev/null || { echo "sfx: dosbox not installed, skipped"; exit 0; }
command -v unzip >/dev/null || { echo "sfx: Info-ZIP unzip not installed, skipped"; exit 0; }
[ -d "$legacy" ] || { echo "sfx: legacy archives not found at $legacy, skipped"; exit 0; }

source "$here/lib/scratch.bash"
new_scratch work
cd "$work"
mkdir tools out
# DOSBox's defaults (core=auto, cycles=auto) but for sound, and the
# dynamic core at full speed.
quiet='[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none'
printf '[sdl]\noutput=surface\n%s\n' "$quiet" > tools/default.con
printf '[sdl]\noutput=surface\n[cpu]\ncore=dynamic\ncycles=max\n%s\n' "$quiet" > tools/dosbox.con

echo "stub: $(stat -c %s "$stub") bytes added to the ZIP (unzipsfx, a Linux ELF: $(stat -c %s /usr/bin/unzipsfx 2>/dev/null || echo '?') bytes)"
table_row "ZIP2EXE: the stub added to the ZIP" "$(stat -c %s "$stub") bytes" \
  "unzipsfx (Linux): $(stat -c %s /usr/bin/unzipsfx 2>/dev/null || echo '?') bytes" "-" "-"

source "$here/lib/best_time.bash"
empty_out() { rm -rf "$work/out" && mkdir "$work/out"; }
best() { best_time "$runs" empty_out "$@"; }  # command...: sets best_ns
in_dosbox() {  # options [config]: runs D:\GAMES.EXE from C:\ (the out folder)
  printf '@ECHO OFF\r\nC:\r\nD:\\GAMES.EXE %s > D:\\OUT.TXT\r\nEXIT\r\n' "$1" > tools/RUN.BAT
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/tools" dosbox -conf "tools/${2:-dosbox.con}" -noconsole \
    -c "mount c $work/out" -c "mount d $work/tools" -c 'D:\RUN.BAT' -c exit
}
ms() { awk -v n="$1" 'BEGIN { printf "%7.0f ms", n / 1e6 }'; }
mbs() { awk -v bytes="$1" -v n="$2" 'BEGIN { if (n <= 0) print "    -"; else printf "%6.1f MB/s", bytes / (n / 1e9) / 1e6 }'; }

printf "%-13s %-9s %10s  %-22s %-22s %s\n" archive method bytes "DOSBox (less start-up)" "host unzip" "ratio"
for pair in PKZ204E0:Stored PKZ204EX:Deflated PKZ90A3:Shrunk PKZ80B4:Reduced4 PKZ110EI:Imploded IMPLODE:Impl-8K3T; do
  name=${pair%%:*}
  method=${pair#*:}
  cp "$legacy/$name.ZIP" tools/GAMES.ZIP
  (cd tools && "$zip2exe" GAMES >/dev/null)
  bytes=$(unzip -Zt tools/GAMES.ZIP | awk '{ print $3 }')
  best in_dosbox "-?"
  startup=$best_ns
  best in_dosbox "-o"
  dos=$((best_ns - startup))
  if [ "${method#Reduced}" != "$method" ]; then
    host_name="PKUNZIP -o"
    best sh -c "cd '$work/out' && QUARLO_DRIVE_C='$work' '$pkunzip' -o 'C:\\tools\\GAMES'"
  else
    host_name="unzip -o"
    best unzip -o -qq tools/GAMES.ZIP -d out
  fi
  host=$best_ns
  printf "%-13s %-9s %10s  %s %s  %s %s  %s\n" "$name.ZIP" "$method" "$bytes" "$(ms $dos)" "$(mbs $bytes $dos)" \
    "$(ms $host)" "$(mbs $bytes $host)" "$(awk -v a=$dos -v b=$host 'BEGIN { printf "%.0fx (%s)", a / b, "'"$host_name"'" }')"
  table_row "self-extractor in DOSBox: $method" "$(mbs $bytes $dos | sed 's/^ *//')" \
    "$host_name on the host: $(mbs $bytes $host | sed 's/^ *//')" \
    "$(awk -v a=$dos -v b=$host 'BEGIN { printf "%.0f", a / b }')" "-"
done
echo "DOSBox start-up, taken off above: $(ms $startup)"

# The text ZIP at DOSBox's defaults and at full speed.
mkdir text
(cd /usr/include && find . -name '*.h' -type f | LC_ALL=C sort | xargs cat 2>/dev/null || true) | head -c 6000000 > text/all || true
for i in 0 1 2; do tail -c +$((i * 2000000 + 1)) text/all | head -c 2000000 > "text/PART$i.TXT" || true; done
rm text/all
if command -v zip >/dev/null && [ "$(cat text/PART*.TXT | wc -c)" -eq 6000000 ]; then
  (cd text && zip -q -9 ../TEXT.ZIP PART0.TXT PART1.TXT PART2.TXT)
  cp TEXT.ZIP tools/GAMES.ZIP
  (cd tools && "$zip2exe" GAMES >/dev/null)
  zip_bytes=$(stat -c %s TEXT.ZIP)
  echo "text: $zip_bytes bytes Deflated (zip -9), 6000000 bytes out in three members"
  for setting in default:cycles=auto max:cycles=max; do
    conf=${setting%%:*}.con
    [ "$conf" = max.con ] && conf=dosbox.con
    # At the defaults a run takes tens of seconds, and DOSBox paces it to
    # the clock: one run tells.
    n=$runs
    [ "$conf" = default.con ] && n=1
    best_time "$n" empty_out in_dosbox "-?" "$conf"
    startup=$best_ns
    best_time "$n" empty_out in_dosbox "-o" "$conf"
    dos=$((best_ns - startup))
    if cmp -s out/PART2.TXT text/PART2.TXT; then ok=""; else ok=" (WRONG BYTES)"; fi
    printf "%-24s %s %s%s\n" "text in DOSBox, ${setting#*:}" "$(ms $dos)" "$(mbs 6000000 $dos)" "$ok"
    aim="-"
    [ "$conf" = default.con ] && aim="25 s"
    table_row "self-extractor in DOSBox (${setting#*:}): 1 MB of Deflated text, 6 MB out" \
      "$(awk -v n=$dos 'BEGIN { printf "%.1f s", n / 1e9 }')$ok" "-" "-" "$aim"
  done
else
  echo "text: zip not installed or too few C headers, DOSBox runs of the text skipped"
fi

# Instructions an output byte of the host build, by method.
decode_bench=$build/sfx_stub_decode_bench
if command -v valgrind >/dev/null && [ -x "$decode_bench" ]; then
  echo "host build of the stub's decoders (callgrind, the decoding alone):"
  for pair in PKZ204E0:Stored:0 PKZ90A3:Shrunk:1 PKZ80B4:Reduced4:5 PKZ110EI:Imploded:6 PKZ204EX:Deflated:8 text:Deflated-text:8; do
    name=${pair%%:*}
    rest=${pair#*:}
    method=${rest%%:*}
    number=${rest#*:}
    if [ "$name" = text ]; then zip=$work/TEXT.ZIP; else zip=$legacy/$name.ZIP; fi
    [ -f "$zip" ] || continue
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --collect-atstart=no \
      --toggle-collect=DecodeEveryMember "$decode_bench" "$zip" >"$work/decoded.txt" 2>/dev/null
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")
    # Every method's bytes count: the small stored members of the legacy
    # archives are a few hundred bytes beside megabytes.
    bytes=$(awk '{ s += $7 } END { print s }' "$work/decoded.txt")
    failed=$(awk '{ s += $9 } END { print s }' "$work/decoded.txt")
    per=$(awk -v a="$ir" -v b="$bytes" 'BEGIN { printf "%.1f", a / b }')
    [ "$failed" = 0 ] && bad="" || bad=" ($failed members FAILED)"
    printf "  %-14s %-13s %10s bytes %12s instructions  %5s an output byte%s\n" "$(basename "$zip")" "$method" "$bytes" "$ir" "$per" "$bad"
    aim="-"
    [ "$number" = 8 ] && aim="15"
    table_row "self-extractor's decoders on the host: $method ($(basename "$zip"))" \
      "$per instructions a byte$bad" "-" "-" "$aim"
  done
else
  echo "host build: valgrind or $decode_bench missing, instructions an output byte skipped"
fi
