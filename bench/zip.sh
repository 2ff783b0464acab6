#!/usr/bin/env bash
# PKZIP and PKUNZIP against Info-ZIP and 7-Zip: listing a ZIP of 50,000
# members, typing a 20 MB member, the decoding speed of each method on the
# real DOS archives, and peak memory. Each time is the best of several runs;
# a ratio is our time over theirs (below 1: we are faster; aim: within 1.2).
set -euo pipefail
build=$(cd "${1:?usage: zip.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pkzip=$build/libexec/pkzip
pkunzip=$build/libexec/pkunzip
legacy=${QUARLO_LEGACY_DIR:-$here/../../shared/testdata/legacy}
runs=${ZIP_BENCH_RUNS:-5}
[ -x "$pkzip" ] && [ -x "$pkunzip" ] || { echo "zip: $pkzip or $pkunzip not built, skipped"; exit 0; }
for tool in zip unzip; do
  command -v $tool >/dev/null || { echo "zip: Info-ZIP $tool not installed, skipped"; exit 0; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Drive C is the work directory: the programs take DOS names relative to it.
for v in $(env | sed -n 's/^\(QUARLO_DRIVE_[A-Z]\)=.*/\1/p'); do unset "$v"; done

best_ns=0
best() {  # command...: the best wall time of $runs runs, in ns, into best_ns
  local start end t
  best_ns=0
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$((end - start))
    if [ $best_ns -eq 0 ] || [ $t -lt $best_ns ]; then best_ns=$t; fi
  done
}
ms() { awk -v n="$1" 'BEGIN { printf "%.1f ms", n / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbs() { awk -v bytes="$1" -v n="$2" 'BEGIN { printf "%.1f MB/s", bytes / (n / 1e9) / 1e6 }'; }

# --- listing 50,000 members ---------------------------------------------------
mkdir many
(cd many && awk 'BEGIN { for (i = 0; i < 50000; i++) { f = sprintf("F%05d.TXT", i); print i > f; close(f) } }')
zip -q -r MANY.ZIP many
echo "listing a ZIP of 50,000 members ($(du -k MANY.ZIP | cut -f1) KB), best of $runs:"
best "$pkzip" -V MANY
ours=$best_ns
best unzip -v MANY.ZIP
theirs=$best_ns
echo "  PKZIP -V:  $(ms $ours)"
echo "  unzip -v:  $(ms $theirs)"
echo "  time ratio PKZIP / unzip: $(ratio $ours $theirs)"

# --- typing a 20 MB member ------------------------------------------------------
awk 'BEGIN { for (i = 0; ; i++) { printf "%08d The board news of day %d: %d callers, %d uploads\n", i, i % 365, (i * 7919) % 1000, (i * 104729) % 97 } }' \
  2>/dev/null | head -c 20000000 > BIG.TXT || true
head -c 1000000 BIG.TXT > SMALL.TXT
zip -q -6 BIG.ZIP BIG.TXT
zip -q -6 SMALL.ZIP SMALL.TXT
echo "typing a 20 MB deflated member to standard output, best of $runs:"
best "$pkunzip" -c BIG BIG.TXT
ours=$best_ns
best unzip -p BIG.ZIP BIG.TXT
theirs=$best_ns
echo "  PKUNZIP -c (with CR LF line ends): $(ms $ours)  $(mbs 20000000 $ours)"
echo "  unzip -p (bytes as they are):      $(ms $theirs)  $(mbs 20000000 $theirs)"
echo "  time ratio PKUNZIP / unzip:        $(ratio $ours $theirs)"

# --- peak memory ----------------------------------------------------------------
if [ -x /usr/bin/time ]; then
  rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
  echo "peak resident memory (KB) typing a member:"
  echo "  PKUNZIP -c, 1 MB member:   $(rss "$pkunzip" -c SMALL SMALL.TXT)"
  echo "  PKUNZIP -c, 20 MB member:  $(rss "$pkunzip" -c BIG BIG.TXT)"
  echo "  unzip -p, 20 MB member:    $(rss unzip -p BIG.ZIP BIG.TXT)"
  echo "  PKZIP -V, 50,000 members:  $(rss "$pkzip" -V MANY)"
  echo "  unzip -v, 50,000 members:  $(rss unzip -v MANY.ZIP)"
else
  echo "peak memory: /usr/bin/time not installed, skipped"
fi

# --- decoding speed of each method ----------------------------------------------
have7z=0
command -v 7z >/dev/null && have7z=1
echo "decoding speed (PKUNZIP -t of one member; 7z t where 7-Zip decodes it), best of $runs:"
member_line() {  # zip member label
  local zip=$1 member=$2 label=$3 size ours line
  size=$("$pkzip" -V "$zip" | tr -d '\r' | awk -v m="$member" '$8 == m { print $1 }')
  [ -n "$size" ] || { echo "  $label: $member not in $zip"; return; }
  "$pkunzip" -t "$zip" "$member" | grep -q ' OK' || { echo "  $label: PKUNZIP -t fails on $member"; return; }
  best "$pkunzip" -t "$zip" "$member"
  ours=$best_ns
  line=$(printf "  %-22s %-10s %9s bytes  PKUNZIP %s" "$label" "$member" "$size" "$(mbs "$size" $ours)")
  if [ $have7z = 1 ] && 7z t -bd "$zip" "$member" >/dev/null 2>&1; then
    best 7z t -bd "$zip" "$member"
    line="$line  7z $(mbs "$size" $best_ns)  time ratio $(ratio $ours $best_ns)"
  else
    line="$line  7z cannot decode it"
  fi
  echo "$line"
}
if [ -d "$legacy" ]; then
  for f in "$legacy"/*.ZIP; do ln -s "$f" .; done
  member_line PKZ90A3.ZIP TEST.EXE "Shrunk"
  member_line PKZ80B1.ZIP TEST.EXE "Reduced1"
  member_line PKZ80B2.ZIP TEST.EXE "Reduced2"
  member_line PKZ80B3.ZIP TEST.EXE "Reduced3"
  member_line PKZ80B4.ZIP TEST.EXE "Reduced4"
  member_line PKZ110.ZIP TEST.EXE "Imploded 4K, 2 trees"
  member_line IMPLODE.ZIP TEST.BMP "Imploded 8K, 3 trees"
  member_line PKZ204EX.ZIP TEST.EXE "Deflated"
else
  echo "  legacy archives not found at $legacy, skipped"
fi
if [ $have7z = 1 ]; then
  for m in Deflate64 BZip2 LZMA; do
    7z a -bd -tzip -mm=$m "$m.ZIP" BIG.TXT >/dev/null
    member_line "$m.ZIP" BIG.TXT "$m (7-Zip made)"
  done
fi
