# best_time RUNS BEFORE COMMAND...: sets best_ns to the shortest wall time,
# in ns, of RUNS runs of COMMAND (its output dropped, a failure not fatal).
# BEFORE (a command or function) runs ahead of each run and out of its time,
# to take away what the last run made.
best_ns=0
best_time() {
  local runs=$1 before=$2 start end t r
  shift 2
  best_ns=0
  for ((r = 0; r < runs; r++)); do
    "$before"
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$((end - start))
    if [ $best_ns -eq 0 ] || [ $t -lt $best_ns ]; then best_ns=$t; fi
  done
}
