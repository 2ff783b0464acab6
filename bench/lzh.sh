#!/usr/bin/env bash
# LHARC against Java LHA (Debian's jlha-utils, `jlha a1o5`: level-1
# headers, -lh5-) on one corpus of about 20 MB of text and binaries: archive
# size, wall time (best of several runs) and peak memory. Aims: smaller and
# faster than Java LHA, peak memory under 16 MB. Java LHA is installed here,
# for the benchmark only; the tests never use it.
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

# --- the corpus -----------------------------------------------------------------
# The one the ARC writer is measured on too (bench/lib/corpus.bash).
source "$here/lib/corpus.bash"
enter_corpus "$work/corpus" "$legacy"

source "$here/lib/best_time.bash"
remove_archives() { rm -f "$work"/*.LZH; }
best() { best_time "$runs" remove_archives "$@"; }  # command...: sets best_ns
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
row() {  # label bytes ns kb
  awk -v l="$1" -v b="$2" -v n="$3" -v k="$4" -v total="$input" \
    'BEGIN { printf "  %-22s %10d bytes  %5.1f %%  %6.2f s  %7d KB\n", l, b, 100 * b / total, n / 1e9, k }'
}

echo "packing the corpus (size, share of the input, best time of $runs, peak resident memory):"
best "$lharc" a /m 'C:\OURS.LZH'
ours_ns=$best_ns
"$lharc" a /m 'C:\OURS.LZH' >/dev/null
ours_size=$(stat -c %s "$work/OURS.LZH")
ours_kb=$(rss "$lharc" a /m 'C:\OURS.LZH')
row "LHARC a /m" "$ours_size" "$ours_ns" "$ours_kb"
if command -v lhasa >/dev/null; then
  lhasa t "$work/OURS.LZH" >/dev/null 2>&1 || echo "  lhasa t FAILS on our archive"
fi
if [ $have_jlha = 1 ]; then
  best jlha a1o5q "$work/JLHA.LZH" ./*
  theirs_ns=$best_ns
  jlha a1o5q "$work/JLHA.LZH" ./* >/dev/null 2>&1
  theirs_size=$(stat -c %s "$work/JLHA.LZH")
  rm -f "$work/JLHA.LZH"
  theirs_kb=$(rss jlha a1o5q "$work/JLHA.LZH" ./*)
  row "jlha a1o5" "$theirs_size" "$theirs_ns" "$theirs_kb"
  awk -v a="$ours_size" -v b="$theirs_size" -v s="$ours_ns" -v t="$theirs_ns" \
    'BEGIN { printf "  size ratio LHARC / jlha: %.4f   time ratio: %.2f\n", a / b, s / t }'
  table_row "LHARC a /m: the corpus, size" "$ours_size bytes" "jlha a1o5: $theirs_size bytes" \
    "$(awk -v a="$ours_size" -v b="$theirs_size" 'BEGIN { printf "%.4f", a / b }')" "at most 1.0"
  table_row "LHARC a /m: the corpus, time" "$(awk -v n="$ours_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
    "jlha a1o5: $(awk -v n="$theirs_ns" 'BEGIN { printf "%.2f s", n / 1e9 }')" \
    "$(awk -v s="$ours_ns" -v t="$theirs_ns" 'BEGIN { printf "%.2f", s / t }')" "-"
else
  echo "  jlha (Java LHA) not available: no comparison"
fi
