#!/usr/bin/env bash
# Calls through a real telnet client (inetutils telnet in an 80x25 tmux
# terminal), in its character mode and in its line mode, to the door served
# by socat two ways:
#  - on the socket itself, the door told nothing: the client opens with
#    option negotiation (a port given as -PORT), and the door finds it a
#    telnet caller by that;
#  - on socat's pty with QUARLO_TELNET=1: the client says nothing first (a
#    plain port), and the door offers.
# Each call checks that what the caller types shows once, in both modes and
# after switching between them, that the switch's option bytes are no menu
# choice, and that any key goes on at -- More --.
#
#   tests/call/telnet_client_call.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in socat tmux telnet; do
  command -v $tool >/dev/null || { echo "telnet call: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
done
socket=quarlo-telnet-$$
source "$(dirname "$0")/caller_terminal.bash"
# Switches the client's mode from its command prompt.
client_mode() {
  keys C-]
  wait_for "telnet>"
  keys "mode $1" Enter
  sleep 0.5
}

# V with a name mended by a Backspace: the choice and the name show once.
view() {
  keys v Enter
  wait_for "(No Extension) >"
  keys G A M E X BSpace S Enter
  wait_for "Press [ENTER] to contine"
  screen | grep -qE '\(No Extension\) > GAMES *$' || fail "the name is not GAMES on the prompt's row"
  [ "$(screen | grep -cxE ' *GAMES *')" = 0 ] || fail "the name shows twice"
  [ "$(screen | grep -cxE ' *v *')" -le 1 ] || fail "the choice shows twice"
  keys Enter
  wait_for "Choice:"
}

one_call() {
  local recipe=$1 mode=$2 port=$3
  call="$recipe, $mode mode"
  local board=$work/board
  new_board "$board"
  local client
  if [ "$recipe" = socket ]; then
    (cd "$board/DOORS/QUARLO" && exec env QUARLO_DRIVE_C="$board" socat \
        TCP-LISTEN:$port,reuseaddr,fork,bind=127.0.0.1 EXEC:"$build/quarlo /q" 2>"$work/socat.log") &
    client="telnet -- 127.0.0.1 -$port"
  else
    (cd "$board/DOORS/QUARLO" && exec env QUARLO_DRIVE_C="$board" QUARLO_TELNET=1 socat \
        TCP-LISTEN:$port,reuseaddr,fork,bind=127.0.0.1 \
        EXEC:"$build/quarlo /q",pty,raw,echo=0,setsid 2>"$work/socat.log") &
    client="telnet 127.0.0.1 $port"
  fi
  listener=$!
  wait_for_port $port
  tmux -L "$socket" new-session -d -s call -x 80 -y 25 "$client; sleep 30"
  wait_for "Choice:"

  if [ "$mode" = line ]; then
    client_mode line
    view
    # Back to character mode: the client's option bytes are no choice.
    client_mode character
    view
  else
    view
    # D, paged: a key that is not Enter goes on at -- More --.
    keys d Enter
    wait_for "(No Extension) >"
    keys G A M E S Enter
    wait_for "[ENTER] for all files"
    keys L I N E S . T X T Enter
    wait_for "Paused?"
    keys Enter
    wait_for "-- More --"
    keys x
    wait_for "Line 40"
    for _ in $(seq 1 6); do
      screen | grep -qF "Press [ENTER] to contine" && break
      keys x
      sleep 0.5
    done
    wait_for "Press [ENTER] to contine"
    keys Enter
    wait_for "Choice:"
  fi
  keys q Enter
  wait_for "Connection closed"
  tmux -L "$socket" kill-session -t call
  kill "$listener"
  listener=
  echo "telnet call ($call): passed"
}

one_call socket character 24331
one_call socket line 24332
one_call pty character 24333
one_call pty line 24334
