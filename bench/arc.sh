#!/usr/bin/env bash
# PAK (our ARC writer) against SEA ARC 5.21 (`arc aw`: crunching, the
# smallest it writes) on the corpus the LZH writer is measured on too
# (bench/lib/corpus.bash): archive size, wall time (best of several runs)
# and peak memory, with the processor time beside it (PAK squashes large
# files on a second thread while it crunches them). Aims: smaller and
# faster than SEA ARC, peak memory under 16 MB. Both archives are checked
# with nomarch -t.
set -euo pipefail
source "$(dirname "$0")/common.bash"
build=$(cd "${1:?usage: arc.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pak=$build/libexec/pak
legacy=${QUARLO_LEGACY_DIR:-$here/../../shared/testdata/legacy}
runs=${ARC_BENCH_RUNS:-3}
[ -x "$pak" ] || { echo "arc: $pak not built, skipped"; exit 0; }
have_arc=0
command -v arc >/dev/null && have_arc=1

source "$here/lib/scratch.bash"
new_scratch work
export QUARLO_DRIVE_C=$work

source "$here/lib/corpus.bash"
enter_corpus "$work/corpus" "$legacy"

source "$here/lib/best_time.bash"
remove_archives() { rm -f "$work"/*.ARC; }
best() { best_time "$runs" remove_archives "$@" </dev/null; }  # command...: sets best_ns
# One more run: "peak-KB cpu-seconds".
usage() { rm -f "$work"/*.ARC; /usr/bin/time -f "%M %U %S" "$@" </dev/null 2>&1 >/dev/null | tail -1 \
  | awk '{ printf "%d %.2f", $1, $2 + $3 }'; }
row() {  # label bytes ns "kb cpu"
  awk -v l="$1" -v b="$2" -v n="$3" -v u="$4" -v total="$input" \
    'BEGIN { split(u, a, " "); printf "  %-18s %10d bytes  %5.1f %%  %5.2f s wall  %5.2f s cpu  %6d KB\n", l, b, 100 * b / total, n / 1e9, a[2], a[1] }'
}
check() {  # archive label
  if command -v nomarch >/dev/null; then
    nomarch -t "$1" >/dev/null 2>&1 || echo "  nomarch -t FAILS on the archive of $2"
  fi
}

# PAK on the files here: its row, and its archive checked.
pack_ours() {
  best "$pak" A /WA /C 'C:\OURS.ARC'
  ours_ns=$best_ns
  ours_usage=$(usage "$pak" A /WA /C 'C:\OURS.ARC')
  ours_size=$(stat -c %s "$work/OURS.ARC")
  row "PAK A /WA /C" "$ours_size" "$ours_ns" "$ours_usage"
  check "$work/OURS.ARC" PAK
}
# SEA ARC on the same files: its row.
pack_theirs() {
  best arc aw "$work/SEA.ARC" ./*
  theirs_ns=$best_ns
  theirs_usage=$(usage arc aw "$work/SEA.ARC" ./*)
  theirs_size=$(stat -c %s "$work/SEA.ARC")
  row "arc aw (SEA ARC)" "$theirs_size" "$theirs_ns" "$theirs_usage"
}
# PAK against SEA ARC: the ratios, and the rows of the table for $table_what.
ratios() {
  awk -v a="$ours_size" -v b="$theirs_size" -v s="$ours_ns" -v t="$theirs_ns" \
    'BEGIN { printf "  size ratio PAK / arc: %.4f   time ratio: %.2f\n", a / b, s / t }'
  table_row "PAK A /WA /C: $table_what, size" "$ours_size bytes" "arc aw: $theirs_size bytes" \
    "$(awk -v a="$ours_size" -v b="$theirs_size" 'BEGIN { printf "%.4f", a / b }')" "at most 1.0"
  table_row "PAK A /WA /C: $table_what, time" "$(awk -v n="$ours_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
    "arc aw: $(awk -v n="$theirs_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
    "$(awk -v s="$ours_ns" -v t="$theirs_ns" 'BEGIN { printf "%.2f", s / t }')" "-"
}

table_what="the corpus"
echo "packing the corpus (size, share of the input, best wall time of $runs, processor time, peak resident memory):"
pack_ours
"$pak" A /WA /C 'C:\OURS.ARC' </dev/null | awk '/^Adding:/ { n[$6]++ } END { for (m in n) printf "  PAK methods: %s %d\n", m, n[m] }' | sort
if [ $have_arc = 1 ]; then
  pack_theirs
  check "$work/SEA.ARC" "SEA ARC"
  ratios
else
  echo "  SEA ARC (arc) not installed: no comparison"
fi

# --- many small files -------------------------------------------------------------
# A conversion of an upload of many small files: 3,000 C headers under 8 KB.
mkdir "$work/small"
cd "$work/small"
n=0
while IFS= read -r f; do
  cp "$f" "$(printf 'F%05d.H' $n)"
  n=$((n + 1))
  [ $n -ge 3000 ] && break
done < <(find /usr/include -type f -name '*.h' -size -8k | LC_ALL=C sort)
input=$(cat ./* | wc -c)
echo "many small files: $n files, $input bytes"
table_what="$n small files"
pack_ours
if [ $have_arc = 1 ]; then
  pack_theirs
  ratios
fi
