#!/usr/bin/env bash
# The self-extractor: the stub's size, and the extraction speed of programs
# ZIP2EXE makes of the real DOS archives, run in DOSBox (dynamic core,
# cycles=max), against Info-ZIP unzip of the same ZIP on the host (PKUNZIP
# for Reduced, which unzip lacks). DOSBox emulates the CPU: a figure to
# watch, not an aim. DOSBox's own start-up (a run of the program's -?) is
# taken off its times. Best of several runs.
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
cat > tools/dosbox.con <<'CONF'
[sdl]
output=surface
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
CONF

echo "stub: $(stat -c %s "$stub") bytes added to the ZIP (unzipsfx, a Linux ELF: $(stat -c %s /usr/bin/unzipsfx 2>/dev/null || echo '?') bytes)"
table_row "ZIP2EXE: the stub added to the ZIP" "$(stat -c %s "$stub") bytes" \
  "unzipsfx (Linux): $(stat -c %s /usr/bin/unzipsfx 2>/dev/null || echo '?') bytes" "-" "-"

source "$here/lib/best_time.bash"
empty_out() { rm -rf "$work/out" && mkdir "$work/out"; }
best() { best_time "$runs" empty_out "$@"; }  # command...: sets best_ns
in_dosbox() {  # options: runs D:\GAMES.EXE from C:\ (the out folder)
  printf '@ECHO OFF\r\nC:\r\nD:\\GAMES.EXE %s > D:\\OUT.TXT\r\nEXIT\r\n' "$1" > tools/RUN.BAT
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work/tools" dosbox -conf tools/dosbox.con -noconsole \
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
