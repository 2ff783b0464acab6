#!/usr/bin/env bash
# Runs the sysop guide's recipes as the guide writes them, taken from the
# guide itself, against an installation in a scratch prefix and a board
# made with the installed quarlo-make-board: socat and inetd on loopback
# ports, and ENiGMA's command line on a pty that is the door's standard
# error too, as that board gives it. The guide's paths (/usr/local,
# /srv/bbs), port 2323 and user bbs are replaced by the scratch ones.
#
#   tests/install/recipes_test.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
guide=$source/docs/sysop-guide.md
require=${QUARLO_REQUIRE_FIXTURES:-0}
skip() {
  echo "SKIP: $*"
  [ "$require" = 1 ] && { echo "FAIL: QUARLO_REQUIRE_FIXTURES=1 and $*" >&2; exit 1; }
  return 0
}
command -v socat >/dev/null || { skip "socat is not installed (scripts/install-deps)"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
board=$work/board
env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-make-board" --door doors/quarlo --areas "$board"
door=$board/doors/quarlo
printf 'Hello from a recipe.\r\n' >"$work/HELLO.TXT"
(cd "$work" && zip -q "$board/FILES/GAMES/GAMES.ZIP" HELLO.TXT)
chmod -R a+rX "$work"

# The guide's block line that begins with `start`, its paths made ours.
recipe() {
  local line
  line=$(grep -m1 -E "^    $1" "$guide") || fail "the guide has no recipe line beginning with: $1"
  line=${line#    }
  line=${line//\/usr\/local/$prefix}
  line=${line//\/srv\/bbs/$board}
  printf '%s\n' "$line"
}

free_port() {
  local port
  for port in $(seq $((20000 + $$ % 20000)) $((20100 + $$ % 20000))); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  fail "no free port"
}
wait_listening() {
  for _ in $(seq 1 100); do
    ss -ltn 2>/dev/null | grep -q "127.0.0.1:$1 " && return 0
    sleep 0.1
  done
  fail "nothing listens on port $1"
}

# A caller who views GAMES and quits, a key at a time as one types.
call() {
  { sleep 1; for keys in 'v\r' 'GAMES\r' '\r' 'q\r'; do printf "$keys"; sleep 0.7; done; sleep 1; } |
    timeout 30 socat -t 3 - "TCP:127.0.0.1:$1" >"$2" 2>/dev/null || true
}
expect_viewed() {
  grep -qa 'HELLO.TXT' "$1" || fail "$2: the caller saw no listing: $(head -c 600 "$1" | cat -v)"
  grep -qaF $'\e[2J\e[H' "$1" || fail "$2: no cursor home after the clear under quarlo-door"
  ! grep -qaF "$board" "$1" || fail "$2: a host path reached the caller"
}

# The old recipe's fault first: inetd knows no shell quotes.
grep -q "sh -c '" <(recipe '[0-9]+ stream tcp') && fail "the inetd recipe runs a shell line"

# socat
port=$(free_port)
line=$(recipe 'socat TCP-LISTEN:2323')
line=${line//TCP-LISTEN:2323,/TCP-LISTEN:$port,bind=127.0.0.1,}
echo "socat: $line"
(cd "$work" && eval "exec $line" 2>"$work/socat.err") &
pids+=($!)
wait_listening "$port"
call "$port" "$work/socat.out"
expect_viewed "$work/socat.out" socat
[ ! -s "$door/quarlo.log" ] || fail "socat: the log has lines after a clean call: $(cat "$door/quarlo.log")"
echo "socat recipe: passed"

# inetd, in the foreground (-d) on a loopback port with a config of its own.
inetd=$(command -v inetd || echo /usr/sbin/inetd)
if [ ! -x "$inetd" ]; then
  skip "no inetd (openbsd-inetd, scripts/install-deps): the inetd recipe is not run"
elif [ "$(id -u)" -ne 0 ]; then
  skip "inetd switches to the recipe's user only as root: the inetd recipe is not run"
else
  port=$(free_port)
  line=$(recipe '[0-9]+ stream tcp')
  line=$(sed -E "s/^2323 /127.0.0.1:$port /; s/ nowait bbs / nowait $(id -un) /" <<<"$line")
  echo "inetd: $line"
  printf '%s\n' "$line" >"$work/inetd.conf"
  "$inetd" -d "$work/inetd.conf" >"$work/inetd.log" 2>&1 &
  pids+=($!)
  wait_listening "$port"
  call "$port" "$work/inetd.out"
  expect_viewed "$work/inetd.out" inetd
  # Standard error is the caller's socket: a stop's line for the sysop goes
  # to the log, and the caller reads DOS's report alone.
  mv "$door/DORINFO1.DEF" "$work/DORINFO1.DEF"
  call "$port" "$work/inetd-stop.out"
  mv "$work/DORINFO1.DEF" "$door/DORINFO1.DEF"
  grep -qa 'Runtime error 002 at 0003:0010.' "$work/inetd-stop.out" ||
    fail "inetd: the caller saw no report: $(cat -v "$work/inetd-stop.out")"
  ! grep -qa 'quarlo:' "$work/inetd-stop.out" || fail "inetd: the sysop's line reached the caller"
  grep -q "quarlo: runtime error 002 at 0003:0010: file not found: opening DORINFO1.DEF in $door" \
    "$door/quarlo.log" || fail "inetd: no line in the log: $(cat "$door/quarlo.log")"
  : >"$door/quarlo.log"
  echo "inetd recipe: passed"
fi

# ENiGMA's command line: its cmd and args, {dropFilePath} absolute, the
# environment its env: alone, a cooked pty for standard input, output and
# error.
cmd=$(sed -n '/doorQuarlo: {/,/^    }/s/^ *cmd: //p' "$guide")
args=$(sed -n '/doorQuarlo: {/,/^    }/s/^ *args: \[\(.*\)\]/\1/p' "$guide")
[ -n "$cmd" ] && [ -n "$args" ] || fail "the guide's ENiGMA block has no cmd or args"
drop=$work/enigma/drop/node1/DORINFO1.DEF
mkdir -p "$(dirname "$drop")"
cp "$door/DORINFO1.DEF" "$drop"
enigma() {
  local words=("${cmd//\/usr\/local/$prefix}") arg
  while read -r arg; do
    arg=${arg//\/srv\/bbs/$board}
    words+=("${arg//\{dropFilePath\}/$1}")
  done < <(grep -o '"[^"]*"' <<<"$args" | tr -d '"')
  port=$(free_port)
  (cd "$door" && exec env -i PATH=/usr/bin:/bin socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" \
      "EXEC:${words[*]},pty,stderr,setsid") 2>"$work/enigma.err" &
  pids+=($!)
  wait_listening "$port"
  call "$port" "$2"
}
enigma "$drop" "$work/enigma.out"
expect_viewed "$work/enigma.out" ENiGMA
enigma "$work/enigma/drop/node2/DORINFO2.DEF" "$work/enigma-stop.out"
! grep -qa 'quarlo:' "$work/enigma-stop.out" || fail "ENiGMA: the sysop's line reached the caller"
grep -q "quarlo: runtime error 002 at 0003:0010: file not found: opening $work/enigma/drop/node2/DORINFO2.DEF" \
  "$door/quarlo.log" || fail "ENiGMA: no line in the log: $(cat "$door/quarlo.log")"
# The door alone, no log file named, standard error the caller's pty: the
# sysop's lines go to syslog, never to the caller. First a stop (socat may
# cut the end of what a program writes just before it exits, so the report
# is looked for by its start), then a line the door goes on after: no
# COMMAND.COM on a copy of the board.
alone() {
  port=$(free_port)
  (cd "$1/doors/quarlo" && exec env -i PATH=/usr/bin:/bin QUARLO_DRIVE_C="$1" "${@:3}" \
      socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "EXEC:$prefix/bin/quarlo /q,pty,stderr,setsid") \
      2>"$work/alone.err" &
  pids+=($!)
  wait_listening "$port"
  call "$port" "$2"
  ! grep -qa 'quarlo:' "$2" || fail "the door alone: the sysop's line reached the caller: $(cat -v "$2")"
}
# socat may drop all of it too: a call that shows nothing is made again.
for _ in 1 2 3 4 5; do
  alone "$board" "$work/alone-stop.out" QUARLO_DROP_FILE=/nonexistent
  grep -qa 'Runtim' "$work/alone-stop.out" && break
done
grep -qa 'Runtim' "$work/alone-stop.out" ||
  fail "the door alone: the caller saw no report in five calls: $(cat -v "$work/alone-stop.out")"
cp -a "$board" "$work/board-without-shell"
rm "$work/board-without-shell/COMMAND.COM"
alone "$work/board-without-shell" "$work/alone-shell.out"
[ "$(grep -ao 'Choice:' "$work/alone-shell.out" | wc -l)" -ge 2 ] ||
  fail "the door alone: no menu after V without COMMAND.COM: $(cat -v "$work/alone-shell.out")"
echo "the door alone, no log file: passed"

grep -q "^ *QUARLO_IDLE_MINUTES=[1-9]" <(sed -n '/^### ENiGMA/,/^### Synchronet/p' "$guide") ||
  fail "the ENiGMA recipe sets no idle limit"
echo "ENiGMA command line: passed"

# Synchronet's command lines, on standard input and output: the one for
# node 1, and the one that reads the node's own drop file (node 2 here, a
# plain-text caller, so no screen clear).
synchronet=$(grep -m1 '^    Command Line ' "$guide" | sed 's/^    Command Line  *//')
[ -n "$synchronet" ] || fail "the guide has no Synchronet command line"
synchronet=${synchronet//\/usr\/local/$prefix}
synchronet=${synchronet//\/srv\/bbs/$board}
out=$(printf 'v\rGAMES\r\rq\r' | (cd "$door" && env -i PATH=/usr/bin:/bin SBBSNNUM=1 $synchronet))
grep -qF 'HELLO.TXT' <<<"$out" || fail "Synchronet: no listing: $out"
nodes=$(recipe "/bin/sh -c 'exec /usr/local/bin/quarlo-door")
sed 's/^2\r$/0\r/' "$door/DORINFO1.DEF" >"$door/DORINFO2.DEF"
out=$(printf 'v\rGAMES\r\rq\r' | (cd "$door" && env -i PATH=/usr/bin:/bin SBBSNNUM=2 sh -c "$nodes"))
grep -qF 'HELLO.TXT' <<<"$out" || fail "Synchronet, node 2: no listing: $out"
! grep -qF $'\e[2J' <<<"$out" || fail "Synchronet, node 2: the door did not read DORINFO2.DEF"
echo "Synchronet command lines: passed"
