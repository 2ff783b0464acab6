# Shared by the benchmark scripts (sourced, not run by bench/run): the paired
# timer, medians, and the machine's state to print beside each table.

# build_timer WORK: compiles bench/timer.c into WORK/timer.
build_timer() {
  cc -O2 -o "$1/timer" "$(dirname "${BASH_SOURCE[0]}")/timer.c"
}

# The machine the figures were taken on: cores and the load averages, and a
# warning when the load exceeds the cores (other work then took turns with
# the benchmark, and wall times are longer and noisier than on a quiet
# machine; ratios of paired runs suffer less).
machine_line() {
  local cores load
  cores=$(nproc)
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  printf 'machine: %s cores, load %s' "$cores" "$load"
  awk -v l="${load%% *}" -v c="$cores" 'BEGIN { if (l > c / 2) printf " (under load: other work shared the cores)"; print "" }'
}

# table_row WHAT OURS REFERENCE RATIO AIM: one row of the table that
# bench/run prints after every benchmark (kept only when bench/run asked for
# rows, in BENCH_TABLE); "-" where a column has nothing.
table_row() {
  if [ -n "${BENCH_TABLE:-}" ]; then printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$BENCH_TABLE"; fi
  return 0
}

# median_of EXPR < rounds: the median over the rounds (lines of the timer)
# of an awk expression over the fields ($1 the first command's ns, ...).
median_of() {
  awk "{ print $1 }" | LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print 0; exit } if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# pair TIMER ROUNDS CMD_A... -- CMD_B...: runs the two in turn for ROUNDS
# rounds and prints "A_NS B_NS RATIO": the medians of each and of A / B
# within a round. Both write to /dev/null.
pair() {
  local timer=$1 rounds=$2 rows
  shift 2
  rows=$("$timer" "$rounds" -- "$@" 2>/dev/null)
  printf '%s %s %s\n' "$(median_of '$1' <<<"$rows")" "$(median_of '$2' <<<"$rows")" \
    "$(median_of '$1 / $2' <<<"$rows")"
}
