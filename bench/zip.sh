#!/usr/bin/env bash
# PKZIP and PKUNZIP against Info-ZIP and 7-Zip: listing a ZIP of 50,000
# members, typing a 20 MB member, the decoding speed of each method on the
# real DOS archives, and peak memory. Times are medians of paired runs
# (bench/timer.c runs ours and theirs in turn); a ratio is the median of our
# time over theirs within a round (below 1: we are faster; aim: within 1.2).
# The decoders go against 7-Zip on one thread (7z t -mmt=1), each tool's
# start (the same method on a one-byte member) taken off both times.
set -euo pipefail
build=$(cd "${1:?usage: zip.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pkzip=$build/libexec/pkzip
pkunzip=$build/libexec/pkunzip
legacy=${QUARLO_LEGACY_DIR:-$here/../../shared/testdata/legacy}
runs=${ZIP_BENCH_RUNS:-9}
[ -x "$pkzip" ] && [ -x "$pkunzip" ] || { echo "zip: $pkzip or $pkunzip not built, skipped"; exit 0; }
for tool in zip unzip; do
  command -v $tool >/dev/null || { echo "zip: Info-ZIP $tool not installed, skipped"; exit 0; }
done

source "$here/lib/scratch.bash"
new_scratch work
source "$here/common.bash"
build_timer "$work"
cd "$work"
# Drive C is the work directory: the programs take DOS names relative to it.

ms() { awk -v n="$1" 'BEGIN { printf "%.1f ms", n / 1e6 }'; }
mbs() { awk -v bytes="$1" -v n="$2" 'BEGIN { printf "%.1f MB/s", bytes / (n / 1e9) / 1e6 }'; }

# --- listing 50,000 members ---------------------------------------------------
mkdir many
(cd many && awk 'BEGIN { for (i = 0; i < 50000; i++) { f = sprintf("F%05d.TXT", i); print i > f; close(f) } }')
zip -q -r MANY.ZIP many
machine_line
echo "listing a ZIP of 50,000 members ($(du -k MANY.ZIP | cut -f1) KB), $runs paired runs:"
read -r ours theirs r < <(pair "$work/timer" "$runs" "$pkzip" -V MANY -- unzip -v MANY.ZIP)
echo "  PKZIP -V:  $(ms $ours)"
echo "  unzip -v:  $(ms $theirs)"
echo "  time ratio PKZIP / unzip: $(printf %.2f "$r")"
table_row "PKZIP -V: 50,000 members" "$(ms $ours)" "unzip -v: $(ms $theirs)" "$(printf %.2f "$r")" "-"

# --- typing a 20 MB member ------------------------------------------------------
awk 'BEGIN { for (i = 0; ; i++) { printf "%08d The board news of day %d: %d callers, %d uploads\n", i, i % 365, (i * 7919) % 1000, (i * 104729) % 97 } }' \
  2>/dev/null | head -c 20000000 > BIG.TXT || true
head -c 1000000 BIG.TXT > SMALL.TXT
zip -q -6 BIG.ZIP BIG.TXT
zip -q -6 SMALL.ZIP SMALL.TXT
echo "typing a 20 MB deflated member to standard output, $runs paired runs:"
read -r ours theirs r < <(pair "$work/timer" "$runs" "$pkunzip" -c BIG BIG.TXT -- unzip -p BIG.ZIP BIG.TXT)
echo "  PKUNZIP -c (with CR LF line ends): $(ms $ours)  $(mbs 20000000 $ours)"
echo "  unzip -p (bytes as they are):      $(ms $theirs)  $(mbs 20000000 $theirs)"
echo "  time ratio PKUNZIP / unzip:        $(printf %.2f "$r")"
table_row "PKUNZIP -c: 20 MB deflated member" "$(ms $ours)" "unzip -p: $(ms $theirs)" "$(printf %.2f "$r")" "-"

# --- typing a 100 MB member against 7-Zip ----------------------------------------
# Aim: PKUNZIP -c at most 1.2 times 7z x -so -mmt=1 on a Stored member, at
# most 1.0 times on a Deflated one (7-Zip writes the bytes as they are; we
# also give each bare LF its CR).
if command -v 7z >/dev/null; then
  for i in 1 2 3 4 5; do cat BIG.TXT; done > HUNDRED.TXT
  zip -q -0 STORED.ZIP HUNDRED.TXT
  zip -q -6 DEFLATED.ZIP HUNDRED.TXT
  echo "typing a 100 MB member to standard output against 7z x -so -mmt=1, $runs paired runs:"
  for zip in STORED DEFLATED; do
    read -r ours theirs r < <(pair "$work/timer" "$runs" "$pkunzip" -c $zip HUNDRED.TXT -- \
      7z x -so -mmt=1 $zip.ZIP HUNDRED.TXT)
    echo "  $zip: PKUNZIP -c $(ms $ours), 7z x -so $(ms $theirs), time ratio $(printf %.2f "$r")"
    aim="at most 1.2"
    [ $zip = DEFLATED ] && aim="at most 1.0"
    table_row "PKUNZIP -c: 100 MB ${zip,,} member" "$(ms $ours)" "7z x -so -mmt=1: $(ms $theirs)" \
      "$(printf %.2f "$r")" "$aim"
  done
  rm -f HUNDRED.TXT STORED.ZIP DEFLATED.ZIP
else
  echo "typing against 7-Zip: 7z not installed, skipped"
fi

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
echo x >ONE.TXT
echo "decoding speed (PKUNZIP -t of one member; 7z t -mmt=1 where 7-Zip decodes it), $runs paired runs:"
# member_line ZIP MEMBER LABEL [METHOD]: METHOD names 7-Zip's method for a
# one-byte member of the same kind, whose time (each tool's start) is taken
# off; without it the start is that of a stored member.
member_line() {
  local zip=$1 member=$2 label=$3 method=${4:-Copy} size line rows
  size=$("$pkzip" -V "$zip" | tr -d '\r' | awk -v m="$member" '$8 == m { print $1 }')
  [ -n "$size" ] || { echo "  $label: $member not in $zip"; return; }
  "$pkunzip" -t "$zip" "$member" | grep -q ' OK' || { echo "  $label: PKUNZIP -t fails on $member"; return; }
  [ -f "START-$method.ZIP" ] || 7z a -bd -tzip -mm=$method "START-$method.ZIP" ONE.TXT >/dev/null 2>&1 ||
    zip -q -0 "START-$method.ZIP" ONE.TXT
  if [ $have7z = 1 ] && 7z t -bd -mmt=1 "$zip" "$member" >/dev/null 2>&1; then
    rows=$("$work/timer" "$runs" -- "$pkunzip" -t "$zip" "$member" -- 7z t -bd -mmt=1 "$zip" "$member" \
      -- "$pkunzip" -t "START-$method.ZIP" -- 7z t -bd -mmt=1 "START-$method.ZIP" 2>/dev/null)
    line=$(printf "  %-22s %-10s %9s bytes  PKUNZIP %s  7z %s  time ratio %.2f" "$label" "$member" "$size" \
      "$(mbs "$size" "$(median_of '$1 - $3' <<<"$rows")")" "$(mbs "$size" "$(median_of '$2 - $4' <<<"$rows")")" \
      "$(median_of '($1 - $3) / ($2 - $4)' <<<"$rows")")
    table_row "PKUNZIP -t: $label" "$(mbs "$size" "$(median_of '$1 - $3' <<<"$rows")")" \
      "7z t: $(mbs "$size" "$(median_of '$2 - $4' <<<"$rows")")" \
      "$(printf '%.2f' "$(median_of '($1 - $3) / ($2 - $4)' <<<"$rows")")" "-"
  else
    rows=$("$work/timer" "$runs" -- "$pkunzip" -t "$zip" "$member" -- "$pkunzip" -t "START-$method.ZIP" 2>/dev/null)
    line=$(printf "  %-22s %-10s %9s bytes  PKUNZIP %s  7z cannot decode it" "$label" "$member" "$size" \
      "$(mbs "$size" "$(median_of '$1 - $2' <<<"$rows")")")
    table_row "PKUNZIP -t: $label" "$(mbs "$size" "$(median_of '$1 - $2' <<<"$rows")")" \
      "7z cannot decode it" "-" "-"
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
  member_line PKZ204EX.ZIP TEST.EXE "Deflated" Deflate
else
  echo "  legacy archives not found at $legacy, skipped"
fi
if [ $have7z = 1 ]; then
  for m in Deflate64 BZip2 LZMA; do
    7z a -bd -tzip -mm=$m "$m.ZIP" BIG.TXT >/dev/null
    member_line "$m.ZIP" BIG.TXT "$m (7-Zip made)" "$m"
  done
fi
