# The caller's 80x25 terminal in tmux, shared by the call scripts (sourced):
# a scratch directory, the clean-up on exit, a demo board, the wait for the
# door's port, and reading and typing on the caller's screen. The sourcing
# script sets `build`, `here` and `socket` (the tmux server's name) first,
# and `listener` to the serving process once it starts it; `call`, when
# set, names the call in a failure.
work=$(mktemp -d)
listener=
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL${call:+ ($call)}: $*" >&2
  echo "--- the caller's screen:" >&2
  tmux -L "$socket" capture-pane -p -t call 2>/dev/null >&2 || true
  exit 1
}

screen() { tmux -L "$socket" capture-pane -p -t call; }
# Waits until the caller's screen shows the text (a fixed string).
wait_for() {
  for _ in $(seq 1 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
keys() { tmux -L "$socket" send-keys -t call "$@"; }

# new_board DIR: the demo board in DIR, COMMAND.COM linked to the built
# interpreter.
new_board() {
  rm -rf "$1" "$build/demo-board"
  QUARLO_SHARED_DIR=/nonexistent "$here/scripts/demo-board" "$build" --no-start >/dev/null
  mv "$build/demo-board" "$1"
  ln -sfn "$build/quarlo-command" "$1/COMMAND.COM"
}

# wait_for_port PORT: until the door's server takes calls on it (5 s at
# most). The probe is a call of its own; the door it started ends with it.
wait_for_port() {
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null && return 0
    sleep 0.1
  done
}
