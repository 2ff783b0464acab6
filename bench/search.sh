#!/usr/bin/env bash
# The door's archive search over many file areas, against what a Linux
# board does for the same lookups.
#
# The boards: N areas C:\FILES\AREAnnnnn in VEDEZIDA.CTL, the ZIP only in the
# last one; on disk either in lower case (files/area00000, games.zip: every
# name needs a case-blind lookup) or exactly as the control file writes
# them. The board has no COMMAND.COM, so V's listing fails at once and the
# door's time is the session around the search; that session with an empty
# control file is timed too, as the fixed part, and taken off.
#
# - A first search against the readdir peer: a small C program that, for
#   each area's directory, does what a board does for a case-blind lookup
#   (opendir, readdir and strcasecmp over its names, closedir). Aim: 1.2.
# - A second search in the same session (the directories are known) against
#   a program that only tries open() on each area's path. Aim: 1.6.
# Each ratio is the median over rounds of the ratio within a round (the
# paired timer, bench/timer.c, runs the commands of a round one after
# another). The door's output goes to /dev/null, and again to a
# pseudo-terminal drained by another process, where each dot of the search
# costs what a write to a caller's line costs.
#   bench/search.sh BUILD_DIR
#   (SEARCH_BENCH_AREAS="1000 10000" to choose N, SEARCH_BENCH_ROUNDS=7,
#    SEARCH_BENCH_BIG=200000 for the second search's re-read count, 0 for none)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: search.sh BUILD_DIR}" && pwd)
door=$build/quarlo
[ -x "$door" ] || { echo "search: $door not built, skipped"; exit 0; }
sizes=${SEARCH_BENCH_AREAS:-1000 10000 100000}
rounds=${SEARCH_BENCH_ROUNDS:-7}
big=${SEARCH_BENCH_BIG:-200000}
source "$here/common.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_timer "$work"
timer=$work/timer

# The second search's reference: open() on each path of a list.
cat >"$work/opener.c" <<'EOF'
#include <fcntl.h>
#include <stdio.h>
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
# The first search's reference: a case-blind lookup in each directory of a
# list, as a board on Linux makes it.
cat >"$work/readdir.c" <<'EOF'
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) return 2;
  static char path[4096];
  long found = 0;
  while (fgets(path, sizeof path, list) != NULL) {
    path[strcspn(path, "\n")] = '\0';
    DIR* dir = opendir(path);
    if (dir == NULL) continue;
    const struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
      if (strcasecmp(entry->d_name, argv[2]) == 0) {
        ++found;
        break;
      }
    }
    closedir(dir);
  }
  fclose(list);
  return found == 1 ? 0 : 1;
}
EOF
cc -O2 -o "$work/opener" "$work/opener.c"
cc -O2 -o "$work/readdir" "$work/readdir.c"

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
  # The host paths: each area's directory as on disk, for the readdir peer;
  # the ZIP as typed where no area holds it, as on disk where one does, for
  # open().
  awk -v n="$n" -v d="$board/$files/$area" \
    'BEGIN { for (i = 0; i < n; i++) printf "%s%05d\n", d, i }' >"$board/dirs"
  awk -v n="$n" -v d="$board/$files/$area" -v z="$zip" \
    'BEGIN { for (i = 0; i < n; i++) printf "%s%05d/%s\n", d, i, i < n - 1 ? "GAMES.ZIP" : z }' >"$board/paths"
  # A directory is remembered only once its change time lies a moment in the
  # past; a real board's areas are older than that.
  sleep 1.2
}

printf 'v\r\nGAMES\r\n\r\nq\r\n' >"$work/once"
# The same search twice in one session: the second finds the directories
# read by the first.
printf 'v\r\nGAMES\r\n\r\nv\r\nGAMES\r\n\r\nq\r\n' >"$work/twice"
printf 'q\r\n' >"$work/quit"

fixed_board=$work/empty
mkdir -p "$fixed_board"
printf '%s\r\n' 1 2 3 4 5 6 7 8 9 0 10 >"$fixed_board/DORINFO1.DEF"
: >"$fixed_board/VEDEZIDA.CTL"

ms() { awk -v n="$1" 'BEGIN { printf "%.3f", n / 1e6 }'; }

machine_line
echo "rounds: $rounds paired runs each; ratios are medians of the ratio within a round"
printf '%-5s %7s %-4s %11s %11s %7s  %11s %11s %7s  %s\n' case N out "1st search" readdir ratio \
  "2nd search" "open()" ratio "calls an area (1st, 2nd), dot writes"
for kind in lower exact; do
  for n in $sizes; do
    board=$work/$kind-$n
    make_board "$board" "$n" "$kind"
    # Found where it lies: a dot for every area before the last.
    dots=$(cd "$board" && QUARLO_DRIVE_C=$board "$door" /r <"$work/once" | grep -a 'Now searching' | tr -cd . | wc -c)
    [ "$dots" -eq $((n - 1)) ] || { echo "search: $kind $n: $dots dots, want $((n - 1))"; exit 1; }
    "$work/opener" "$board/paths"  # warms the same dentries for the references
    "$work/readdir" "$board/dirs" games.zip
    calls=
    if command -v strace >/dev/null; then
      count_calls() {  # INPUT: system calls of one session
        (cd "$board" && QUARLO_DRIVE_C=$board strace -f -c -o "$work/calls" "$door" /r <"$1" >/dev/null)
        awk '$NF == "total" { print $(NF - 2) }' "$work/calls"
      }
      quit_calls=$( (cd "$board" && QUARLO_DRIVE_C=$board strace -f -c -o "$work/calls" "$door" /r <"$work/quit" >/dev/null); awk '$NF == "total" { print $(NF - 2) }' "$work/calls")
      once_calls=$(count_calls "$work/once")
      twice_calls=$(count_calls "$work/twice")
      # A dot goes out by write, or by pwritev2 where the line takes writes that never wait.
      (cd "$board" && QUARLO_DRIVE_C=$board strace -e trace=write,pwritev2 -o "$work/writes" "$door" /r <"$work/once" >/dev/null)
      dot_writes=$(grep -cE '^(write\(1, "\.", 1\)|pwritev2\(1, \[\{iov_base="\.", iov_len=1\}\], 1,)' "$work/writes" || true)
      calls=$(awk -v q="$quit_calls" -v o="$once_calls" -v t="$twice_calls" -v n="$n" -v d="$dot_writes" \
        'BEGIN { printf "%.2f, %.2f, %d", (o - q) / n, (t - o) / n, d }')
    fi
    for out in null pty; do
      "$timer" "$rounds" -o "$out" \
        -- "<$work/once" env -C "$board" "QUARLO_DRIVE_C=$board" "$door" /r \
        -- "<$work/once" env -C "$fixed_board" "QUARLO_DRIVE_C=$fixed_board" "$door" /r \
        -- "$work/readdir" "$board/dirs" games.zip \
        -- "<$work/twice" env -C "$board" "QUARLO_DRIVE_C=$board" "$door" /r \
        -- "$work/opener" "$board/paths" >"$work/rounds" 2>"$work/timer.err" || true
      first=$(median_of '$1 - $2' <"$work/rounds")
      peer=$(median_of '$3' <"$work/rounds")
      first_ratio=$(median_of '($1 - $2) / $3' <"$work/rounds")
      second=$(median_of '$4 - $1' <"$work/rounds")
      open_ns=$(median_of '$5' <"$work/rounds")
      second_ratio=$(median_of '($4 - $1) / $5' <"$work/rounds")
      printf '%-5s %7d %-4s %8s ms %8s ms %7.2f  %8s ms %8s ms %7.2f  %s\n' "$kind" "$n" "$out" \
        "$(ms "$first")" "$(ms "$peer")" "$first_ratio" "$(ms "$second")" "$(ms "$open_ns")" \
        "$second_ratio" "$([ "$out" = null ] && echo "$calls")"
      if [ "$out" = null ]; then
        table_row "search: $n areas, names in $kind case, 1st search" "$(ms "$first") ms" \
          "readdir peer: $(ms "$peer") ms" "$(printf '%.2f' "$first_ratio")" "at most 1.2"
        table_row "search: $n areas, names in $kind case, 2nd search" "$(ms "$second") ms" \
          "open(): $(ms "$open_ns") ms" "$(printf '%.2f' "$second_ratio")" "at most 1.6"
      fi
    done
    rm -rf "$board"
  done
done
echo "aims: first search at most 1.2 times readdir, second at most 1.6 times open(), one write a dot"
echo "(the readdir peer makes 5 system calls an area, open() 1; a search's time is the session's less the fixed part)"

# A board larger than any of the above: how many areas the second search of
# a session reads again (the rest it answers from the names it kept).
if [ "$big" -gt 0 ] && command -v strace >/dev/null; then
  board=$work/lower-$big
  make_board "$board" "$big" lower
  reads() {  # INPUT: directory reads (getdents64 calls that returned entries) of one session
    (cd "$board" && QUARLO_DRIVE_C=$board strace -e trace=getdents64 -o "$work/reads" "$door" /r <"$1" >/dev/null)
    grep -vc '= 0$' "$work/reads" || true
  }
  once=$(reads "$work/once")
  twice=$(reads "$work/twice")
  awk -v o="$once" -v t="$twice" -v n="$big" \
    'BEGIN { printf "lower N=%d: directories read by the first search %d, by the second %d (%.1f %% of the areas; aim: most not read again)\n", n, o, t - o, 100 * (t - o) / n }'
  rm -rf "$board"
fi
