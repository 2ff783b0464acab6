#!/usr/bin/env bash
# The door's archive search over many file areas against a small C program
# that only tries open() on the same host paths, as a ratio from one run of
# each (the best of SEARCH_BENCH_ROUNDS alternating rounds, 3 by default,
# since other work on the machine falls on single runs). The boards: N areas C:\FILES\AREAnnnnn in VEDEZIDA.CTL, the ZIP only
# in the last one; on disk either in lower case (files/area00000, games.zip:
# every name needs a case-blind lookup) or exactly as the control file writes
# them. The board has no COMMAND.COM, so V's listing fails at once and the
# door's time is the session around the search; that session with an empty
# control file is timed too, as the fixed part.
#   bench/search.sh BUILD_DIR    (SEARCH_BENCH_AREAS="1000 10000" to choose N)
set -euo pipefail
build=$(cd "${1:?usage: search.sh BUILD_DIR}" && pwd)
door=$build/quarlo
[ -x "$door" ] || { echo "search: $door not built, skipped"; exit 0; }
sizes=${SEARCH_BENCH_AREAS:-1000 10000 100000}
rounds=${SEARCH_BENCH_ROUNDS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The control: open() on each path of a list, as the door's probes do.
cat >"$work/opener.c" <<'EOF'
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) return 2;
  static char path[4096];
  long opened = 0;
  while (fgets(path, sizeof path, list) != NULL) {
    path[strcspn(path, "\n")] = '\0';
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
      ++opened;
      close(fd);
    }
  }
  fclose(list);
  return opened == 1 ? 0 : 1;
}
EOF
cc -O2 -o "$work/opener" "$work/opener.c"

now() { date +%s%N; }

# make_board DIR N CASE: CASE "lower" puts the names on disk in lower case,
# "exact" as the control file writes them.
make_board() {
  local board=$1 n=$2 kind=$3 files=FILES area=AREA zip=GAMES.ZIP
  if [ "$kind" = lower ]; then files=files area=area zip=games.zip; fi
  mkdir -p "$board/$files"
  printf '%s\r\n' 1 2 3 4 5 6 7 8 9 0 10 >"$board/DORINFO1.DEF"
  (cd "$board/$files" && awk -v n="$n" -v a="$area" 'BEGIN { for (i = 0; i < n; i++) printf "%s%05d\n", a, i }' | xargs mkdir)
  : >"$board/$files/$area$(printf %05d $((n - 1)))/$zip"
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "C:\\FILES\\AREA%05d 0 Area %d\r\n", i, i + 1 }' >"$board/VEDEZIDA.CTL"
  # The host paths the door's probes name: the ZIP as typed where no area
  # holds it, as on disk where one does.
  awk -v n="$n" -v d="$board/$files/$area" -v z="$zip" \
    'BEGIN { for (i = 0; i < n; i++) printf "%s%05d/%s\n", d, i, i < n - 1 ? "GAMES.ZIP" : z }' >"$board/paths"
  # A directory is remembered only once its change time lies a moment in the
  # past; a real board's areas are older than that.
  sleep 1.2
}

session=$'v\r\nGAMES\r\n\r\nq\r\n'
# The same search twice in one session: the second finds the directories
# read by the first.
twice=$'v\r\nGAMES\r\n\r\nv\r\nGAMES\r\n\r\nq\r\n'
# run_door BOARD [INPUT]: one session; prints nanoseconds.
run_door() {
  local start end
  start=$(now)
  (cd "$1" && QUARLO_DRIVE_C=$1 "$door" /r <<<"${2:-$session}" >/dev/null)
  end=$(now)
  echo $((end - start))
}
run_opener() {
  local start end
  start=$(now)
  "$work/opener" "$1/paths"
  end=$(now)
  echo $((end - start))
}
ms() { printf '%d.%03d' $(($1 / 1000000)) $(($1 / 1000 % 1000)); }

# The fixed part: the same session on a board whose control file is empty.
fixed_board=$work/empty
mkdir -p "$fixed_board"
printf '%s\r\n' 1 2 3 4 5 6 7 8 9 0 10 >"$fixed_board/DORINFO1.DEF"
: >"$fixed_board/VEDEZIDA.CTL"
run_door "$fixed_board" >/dev/null
fixed=$(run_door "$fixed_board")
echo "fixed part (start, menu, prompt, not-found screen, Q): $(ms "$fixed") ms"

declare -A per_area
for kind in lower exact; do
  for n in $sizes; do
    board=$work/$kind-$n
    make_board "$board" "$n" "$kind"
    # Found where it lies: a dot for every area before the last.
    dots=$(cd "$board" && QUARLO_DRIVE_C=$board "$door" /r <<<"$session" | grep -a 'Now searching' | tr -cd . | wc -c)
    [ "$dots" -eq $((n - 1)) ] || { echo "search: $kind $n: $dots dots, want $((n - 1))"; exit 1; }
    "$work/opener" "$board/paths"  # warms the same dentries for the control
    door_ns=0 open_ns=0 twice_ns=0
    for ((r = 0; r < rounds; r++)); do
      t=$(run_door "$board"); ((door_ns == 0 || t < door_ns)) && door_ns=$t
      t=$(run_opener "$board"); ((open_ns == 0 || t < open_ns)) && open_ns=$t
      t=$(run_door "$board" "$twice"); ((twice_ns == 0 || t < twice_ns)) && twice_ns=$t
    done
    calls=
    if command -v strace >/dev/null; then
      (cd "$board" && QUARLO_DRIVE_C=$board strace -c -o "$work/calls" "$door" /r <<<"$session" >/dev/null)
      calls=$(awk '$NF == "total" { print $(NF - 2) }' "$work/calls")
      calls=", $(echo "scale=1; $calls / $n" | bc) system calls an area"
    fi
    search_ns=$((door_ns - fixed))
    again_ns=$((twice_ns - door_ns))
    per_area[$kind-$n]=$((search_ns / n))
    printf '%-5s N=%6d: door %9s ms (search %9s ms, %5d ns an area%s), open() %8s ms: ratio %5.2f (search alone %5.2f); a second search in the session %9s ms: ratio %5.2f\n' \
      "$kind" "$n" "$(ms "$door_ns")" "$(ms "$search_ns")" "${per_area[$kind-$n]}" "$calls" "$(ms "$open_ns")" \
      "$(echo "$door_ns / $open_ns" | bc -l)" "$(echo "$search_ns / $open_ns" | bc -l)" \
      "$(ms "$again_ns")" "$(echo "$again_ns / $open_ns" | bc -l)"
    rm -rf "$board"
  done
done
echo "aim: ratio within 2 in both cases; open() makes 1 system call an area"

# Growth: the search's cost an area at each N.
for kind in lower exact; do
  line="growth $kind, ns an area:"
  for n in $sizes; do line="$line N=$n ${per_area[$kind-$n]}"; done
  echo "$line (flat means linear in N)"
done
