#!/usr/bin/env bash
# A whole call through real clients: the door served on a loopback port by
# socat with the line the sysop guide gives, a caller's 80x25 terminal in
# tmux driven with send-keys and read with capture-pane. The caller views a
# ZIP, displays a member paged, types a name with a Backspace in it,
# converts to LZH and quits; the screens are checked and the LZH verified
# with lhasa. Then the same call in UTF-8 mode with a plain UTF-8 client
# (socat's own terminal side) instead of the CP437 one.
#
#   tests/call/call_through_socat.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in socat tmux lhasa; do
  command -v $tool >/dev/null || { echo "call: $tool is not installed (scripts/install-deps)" >&2; exit 1; }
done
socket=quarlo-call-$$
source "$(dirname "$0")/caller_terminal.bash"

one_call() {
  local mode=$1 client=$2 port=$3
  board=$work/board-$mode
  new_board "$board"
  local env=(QUARLO_DRIVE_C="$board")
  [ "$mode" = utf8 ] && env+=(QUARLO_CALLER_CHARSET=utf-8)
  (cd "$board/DOORS/QUARLO" && exec env "${env[@]}" socat TCP-LISTEN:$port,reuseaddr,fork,bind=127.0.0.1 \
      EXEC:"$build/quarlo /q",pty,raw,echo=0,setsid 2>"$work/socat-$mode.log") &
  listener=$!
  wait_for_port $port
  tmux -L "$socket" new-session -d -s call -x 80 -y 25 "$client; sleep 30"

  wait_for "Choice:"
  screen | head -1 | grep -qF "╔═════" || fail "the ANSI frame is not at the top left"
  screen | head -1 | grep -qF "Quarlo" || fail "no Quarlo in the top frame"

  # V, with a name typed wrong and mended with Backspace.
  keys v Enter
  wait_for "(No Extension) >"
  keys G A M E X BSpace S Enter
  wait_for "Press [ENTER] to contine"
  screen | grep -qF "(No Extension) > GAMES" || fail "the name typed with a Backspace is not GAMES on the screen"
  screen | grep -qF "ROOMS.DAT" || fail "the listing shows no ROOMS.DAT"
  keys Enter

  # D, a member shown a page at a time.
  wait_for "Choice:"
  keys d Enter
  wait_for "(No Extension) >"
  keys G A M E S Enter
  wait_for "[ENTER] for all files"
  keys L I N E S . T X T Enter
  wait_for "Paused?"
  keys Enter
  wait_for "-- More --"
  screen | grep -qF "Line 20" || fail "the first page shows no Line 20"
  for _ in $(seq 1 6); do
    screen | grep -qF "End Display" && break
    keys Enter
    sleep 0.5
  done
  wait_for "Line 100"
  wait_for "Press [ENTER] to contine"
  keys Enter

  # L, to LZH.
  wait_for "Choice:"
  keys l Enter
  wait_for "(No Extension) >"
  keys G A M E S Enter
  wait_for "Press [ENTER] to continue"
  keys Enter
  wait_for "Choice:"
  keys q Enter
  for _ in $(seq 1 100); do
    screen | grep -q . || break
    tmux -L "$socket" list-panes -t call -F '#{pane_current_command}' 2>/dev/null | grep -q sleep && break
    sleep 0.1
  done
  [ -f "$board/FILES/GAMES/GAMES.LZH" ] || fail "no GAMES.LZH in the area"
  lhasa t "$board/FILES/GAMES/GAMES.LZH" >"$work/lhasa.txt" 2>&1 || fail "lhasa: $(cat "$work/lhasa.txt")"
  for member in README.TXT LINES.TXT ROOMS.DAT; do
    grep -qi "$member" "$work/lhasa.txt" || fail "GAMES.LZH lacks $member"
  done
  grep -qF 'DEL C:\FILES\GAMES\GAMES.LZH' "$board/DOORS/QUARLO/KILLARCS.BAT" || fail "no cleanup line"
  tmux -L "$socket" kill-session -t call
  kill "$listener"
  listener=
  echo "call ($mode): passed"
}

one_call cp437 "$build/bbs_client 127.0.0.1 24323" 24323
one_call utf8 "socat STDIO,raw,echo=0 TCP:127.0.0.1:24324" 24324
