#!/usr/bin/env bash
# LHARC against Java LHA (Debian's jlha-utils, `jlha a1o5`: level-1
# headers, -lh5-) on the corpus of about 20 MB of text and binaries the ARC
# writer is measured on too, and on corpora of one kind each (executables,
# sparse binary records, small files, runs, structured text): archive size,
# wall time (best of several runs) and peak memory. Aims: at most 0.99 of
# Java LHA's size on every corpus, peak memory under 16 MB. Java LHA is
# installed here, for the benchmark only; the tests never use it.
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:?usage: lzh.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
lharc=$build/libexec/lharc
legacy=${QUARLO_LEGACY_DIR:-$here/../../shared/testdata/legacy}
runs=${LZH_BENCH_RUNS:-3}
[ -x "$lharc" ] || { echo "lzh: $lharc not built, skipped"; exit 0; }

if ! command -v jlha >/dev/null; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "lzh: installing jlha-utils (Java LHA) for the comparison" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends jlha-utils \
    >/dev/null 2>&1 || true
fi
have_jlha=0
command -v jlha >/dev/null && have_jlha=1

source "$here/lib/scratch.bash"
new_scratch work
export QUARLO_DRIVE_C=$work

# --- the corpora ----------------------------------------------------------------
# The one the ARC writer is measured on too (bench/lib/corpus.bash), and
# corpora of one kind each, made the same on every run.
source "$here/lib/corpus.bash"
enter_corpus "$work/corpus" "$legacy"
cd "$work"

mkdir -p "$work/executables"
find /usr/bin -maxdepth 1 -type f -size +100k -size -3M 2>/dev/null | LC_ALL=C sort | head -n 12 |
  while read -r f; do cp "$f" "$work/executables/"; done
# Fixed-width records, mostly zeros; and a zero file with a few bytes set.
mkdir -p "$work/sparse"
perl -e 'srand(1); for $i (0..199999) { print pack("VvvV", $i, int(rand 16), 0, rand() < 0.1 ? int(rand 1000) : 0) }' \
  >"$work/sparse/RECORDS.DAT"
perl -e 'srand(2); $b = "\0" x 2000000; for (1..20000) { substr($b, int(rand 2000000), 1) = chr(int(rand 256)) } print $b' \
  >"$work/sparse/HOLES.DAT"
# Three hundred pieces of the C headers, 50 to 3,000 bytes each.
mkdir -p "$work/small"
perl -e 'srand(3); local $/; open(F, "<", $ARGV[0]) or die; $t = <F>; for $i (0..299) {
  $n = 50 + int(rand 2950); $at = int(rand(length($t) - $n));
  open(O, ">", sprintf("%s/F%03d.TXT", $ARGV[1], $i)) or die; print O substr($t, $at, $n); close O }' \
  "$work/corpus/HEADERS.TXT" "$work/small"
# Runs of one byte, and a short pattern repeated between bits of noise.
mkdir -p "$work/runs"
perl -e 'srand(4); $n = 0; while ($n < 2000000) { $k = 1 + int(rand 300); print chr(int(rand 256)) x $k; $n += $k }' \
  >"$work/runs/RUNS.DAT"
perl -e 'srand(5); $n = 0; while ($n < 2000000) { $s = "ABCD" x (1 + int(rand 100)); $s .= chr(int(rand 256)) for 1..(1 + int(rand 9)); print $s; $n += length $s }' \
  >"$work/runs/PERIOD.DAT"
# An indented listing of records whose fields recur at many distances.
mkdir -p "$work/structured"
perl -e 'srand(6); print "[\n"; for $i (0..19999) { printf(" {\n  \"id\": %d,\n  \"name\": \"user%d\",\n  \"score\": %d,\n  \"tags\": [\"%s\", \"%s\"]\n },\n",
  $i, int(rand 10000), int(rand 1000), chr(97 + int(rand 6)), chr(97 + int(rand 6))) } print "]\n"' \
  >"$work/structured/RECORDS.JSON"

source "$here/lib/best_time.bash"
remove_archives() { rm -f "$work"/*.LZH; }
best() { best_time "$runs" remove_archives "$@"; }  # command...: sets best_ns
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
row() {  # label bytes ns kb
  awk -v l="$1" -v b="$2" -v n="$3" -v k="$4" -v total="$input" \
    'BEGIN { printf "  %-22s %10d bytes  %5.1f %%  %6.2f s  %7d KB\n", l, b, 100 * b / total, n / 1e9, k }'
}

# measure NAME WHAT: packs the corpus in $work/NAME with both and prints
# and tabulates the figures; the time row only for the whole corpus.
measure() {
  local name=$1 what=$2
  cd "$work/$name"
  input=$(cat ./* | wc -c)
  echo "$what: $(ls | wc -l) files, $input bytes (size, share of the input, best time of $runs, peak resident memory):"
  best "$lharc" a /m 'C:\OURS.LZH'
  local ours_ns=$best_ns ours_size ours_kb
  "$lharc" a /m 'C:\OURS.LZH' >/dev/null
  ours_size=$(stat -c %s "$work/OURS.LZH")
  ours_kb=$(rss "$lharc" a /m 'C:\OURS.LZH')
  row "LHARC a /m" "$ours_size" "$ours_ns" "$ours_kb"
  if command -v lhasa >/dev/null; then
    lhasa t "$work/OURS.LZH" >/dev/null 2>&1 || echo "  lhasa t FAILS on our archive"
  fi
  rm -f "$work/OURS.LZH"
  if [ $have_jlha = 0 ]; then
    echo "  jlha (Java LHA) not available: no comparison"
    return
  fi
  best jlha a1o5q "$work/JLHA.LZH" ./*
  local theirs_ns=$best_ns theirs_size theirs_kb
  jlha a1o5q "$work/JLHA.LZH" ./* >/dev/null 2>&1
  theirs_size=$(stat -c %s "$work/JLHA.LZH")
  rm -f "$work/JLHA.LZH"
  theirs_kb=$(rss jlha a1o5q "$work/JLHA.LZH" ./*)
  rm -f "$work/JLHA.LZH"
  row "jlha a1o5" "$theirs_size" "$theirs_ns" "$theirs_kb"
  awk -v a="$ours_size" -v b="$theirs_size" -v s="$ours_ns" -v t="$theirs_ns" \
    'BEGIN { printf "  size ratio LHARC / jlha: %.4f   time ratio: %.2f\n", a / b, s / t }'
  table_row "LHARC a /m: $what, size" "$ours_size bytes" "jlha a1o5: $theirs_size bytes" \
    "$(awk -v a="$ours_size" -v b="$theirs_size" 'BEGIN { printf "%.4f", a / b }')" "at most 0.99"
  if [ "$name" = corpus ]; then
    table_row "LHARC a /m: $what, time" "$(awk -v n="$ours_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
      "jlha a1o5: $(awk -v n="$theirs_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
      "$(awk -v s="$ours_ns" -v t="$theirs_ns" 'BEGIN { printf "%.2f", s / t }')" "-"
  fi
}

machine_line
measure corpus "the corpus"
measure executables "executables"
measure sparse "sparse binary"
measure small "small files"
measure runs "runs"
measure structured "structured text"
