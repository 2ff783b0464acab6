#!/usr/bin/env bash
# PAK (our ARC writer) in both its forms against SEA ARC 5.21 (`arc aw`:
# crunching, the smallest it writes) and against `gzip -9` of each file, on
# the corpus the LZH writer is measured on too (bench/lib/corpus.bash), on
# C and C++ source (this checkout's own) and on many small files: archive
# size, wall time (best of several runs), peak memory, with the processor
# time beside it (PAK distils and squashes large files on threads of their
# own), and the data per method each form chose.
# Aims: S (`/C`, methods 2, 3, 4 and 8) smaller and faster than SEA ARC;
# P (every method, PAK's own among them) at most 0.75 of S's size and at
# most 1.10 of gzip -9 of each file, in at most twice S's wall time; peak
# memory under 16 MB. The ARC-form archives are checked with nomarch -t,
# P's with lsar -t.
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

source "$here/lib/best_time.bash"
remove_archives() { rm -f "$work"/*.ARC "$work"/*.PAK; }
best() { best_time "$runs" remove_archives "$@" </dev/null; }  # command...: sets best_ns
# One more run: "peak-KB cpu-seconds".
usage() { remove_archives; /usr/bin/time -f "%M %U %S" "$@" </dev/null 2>&1 >/dev/null | tail -1 \
  | awk '{ printf "%d %.2f", $1, $2 + $3 }'; }
row() {  # label bytes ns "kb cpu"
  awk -v l="$1" -v b="$2" -v n="$3" -v u="$4" -v total="$input" \
    'BEGIN { split(u, a, " "); printf "  %-18s %10d bytes  %5.1f %%  %5.2f s wall  %5.2f s cpu  %6d KB\n", l, b, 100 * b / total, n / 1e9, a[2], a[1] }'
}
# The data per method of a PAK listing: files, original and packed bytes.
per_method() {  # label listing
  awk -v l="$1" '/^Adding:/ { n[$6]++; o[$3] += 0; orig[$6] += $3; packed[$6] += $5 }
    END { for (m in n) printf "  %s %-10s %5d files %11d -> %10d bytes\n", l, m, n[m], orig[m], packed[m] }' "$2" | sort
}

# PAK in one form on the files here: its row, its archive checked, its
# methods. Sets <form>_ns, <form>_size, <form>_kb.
pack_ours() {  # form (S or P) label archive options...
  local form=$1 label=$2 archive=$3 ns size kb use
  shift 3
  best "$pak" A /WA "$@" "C:\\$archive"
  ns=$best_ns
  use=$(usage "$pak" A /WA "$@" "C:\\$archive")
  "$pak" A /WA "$@" "C:\\$archive" </dev/null >"$work/$form.list"
  size=$(stat -c %s "$work/$archive")
  kb=${use%% *}
  row "$label" "$size" "$ns" "$use"
  if [ "$form" = S ] && command -v nomarch >/dev/null; then
    nomarch -t "$work/$archive" >/dev/null 2>&1 || echo "  nomarch -t FAILS on the archive of $label"
  fi
  # unar 1.10.1 misreads LZW members after the first of an archive (the
  # tests cut each member out): lsar -t checks only P's archives with at
  # most one of them.
  if [ "$form" = P ] && command -v lsar >/dev/null &&
    [ "$(grep -c -E ' (Crunched|Squashed|Crushed) ' "$work/$form.list")" -le 1 ]; then
    lsar -t "$work/$archive" >/dev/null 2>&1 || echo "  lsar -t FAILS on the archive of $label"
  fi
  printf -v "${form}_ns" %s "$ns"
  printf -v "${form}_size" %s "$size"
  printf -v "${form}_kb" %s "$kb"
}
# SEA ARC on the same files: its row.
pack_theirs() {
  best arc aw "$work/SEA.ARC" ./*
  theirs_ns=$best_ns
  local use
  use=$(usage arc aw "$work/SEA.ARC" ./*)
  theirs_size=$(stat -c %s "$work/SEA.ARC")
  row "arc aw (SEA ARC)" "$theirs_size" "$theirs_ns" "$use"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.2f s", n / 1e9 }'; }

# Both forms, SEA ARC and gzip -9 on the files here; the ratios and the
# rows of the table for $table_what.
measure() {
  pack_ours S "PAK A /WA /C" OURS.ARC /C
  pack_ours P "PAK A /WA" OURS.PAK
  local gz
  gz=$(for f in ./*; do gzip -9c "$f" | wc -c; done | awk '{ s += $1 } END { print s }')
  awk -v b="$gz" -v total="$input" \
    'BEGIN { printf "  %-18s %10d bytes  %5.1f %%  (each file alone)\n", "gzip -9", b, 100 * b / total }'
  per_method S "$work/S.list"
  per_method P "$work/P.list"
  printf '  P / S: size %s, wall time %s   P / gzip -9: size %s   peak memory: S %d KB, P %d KB\n' \
    "$(ratio "$P_size" "$S_size")" "$(ratio "$P_ns" "$S_ns")" "$(ratio "$P_size" "$gz")" "$S_kb" "$P_kb"
  table_row "PAK A /WA: $table_what, size against /C" "$P_size bytes" "/C: $S_size bytes" \
    "$(ratio "$P_size" "$S_size")" "at most 0.75"
  table_row "PAK A /WA: $table_what, size against gzip -9" "$P_size bytes" "gzip -9: $gz bytes" \
    "$(ratio "$P_size" "$gz")" "at most 1.10"
  table_row "PAK A /WA: $table_what, time against /C" "$(seconds "$P_ns")" "/C: $(seconds "$S_ns")" \
    "$(ratio "$P_ns" "$S_ns")" "at most 2"
  table_row "PAK A /WA: $table_what, peak memory" "$P_kb KB" "-" "-" "under 16384 KB"
  if [ $have_arc = 1 ]; then
    pack_theirs
    if [ "$table_what" = "the corpus" ]; then check_sea; fi
    printf '  /C / arc: size %s, wall time %s\n' "$(ratio "$S_size" "$theirs_size")" "$(ratio "$S_ns" "$theirs_ns")"
    table_row "PAK A /WA /C: $table_what, size" "$S_size bytes" "arc aw: $theirs_size bytes" \
      "$(ratio "$S_size" "$theirs_size")" "at most 1.0"
    table_row "PAK A /WA /C: $table_what, time" "$(seconds "$S_ns")" "arc aw: $(seconds "$theirs_ns")" \
      "$(ratio "$S_ns" "$theirs_ns")" "-"
  else
    echo "  SEA ARC (arc) not installed: no comparison"
  fi
  remove_archives
  rm -f "$work/S.list" "$work/P.list"
}
check_sea() {
  if command -v nomarch >/dev/null; then
    nomarch -t "$work/SEA.ARC" >/dev/null 2>&1 || echo "  nomarch -t FAILS on the archive of SEA ARC"
  fi
}

echo "$(machine_line)"
source "$here/lib/corpus.bash"
enter_corpus "$work/corpus" "$legacy"
table_what="the corpus"
echo "packing the corpus (size, share of the input, best wall time of $runs, processor time, peak resident memory):"
measure

# --- C and C++ source ---------------------------------------------------------
# This checkout's own sources, each file a member.
mkdir "$work/source"
cd "$work/source"
n=0
while IFS= read -r f; do
  cp "$f" "$(printf 'S%05d.CC' $n)"
  n=$((n + 1))
done < <(find "$here/../src" "$here/../tests" -type f \( -name '*.cc' -o -name '*.h' \) | LC_ALL=C sort)
input=$(cat ./* | wc -c)
echo "C and C++ source: $n files, $input bytes"
table_what="C/C++ source"
measure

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
measure
