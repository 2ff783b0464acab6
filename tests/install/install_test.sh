#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as a sysop would.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$build/install_manifest.txt" "$work/manifest"

for f in bin/quarlo bin/quarlo-command bin/quarlo-make-board bin/quarlo-nightly bin/quarlo-door \
         libexec/quarlo/pkzip libexec/quarlo/pkunzip libexec/quarlo/pak \
         libexec/quarlo/lharc libexec/quarlo/zip2exe; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in share/man/man1/quarlo.1 share/man/man1/quarlo-command.1 share/man/man1/quarlo-nightly.1 \
         share/man/man1/quarlo-make-board.1 share/man/man1/quarlo-door.1 \
         share/quarlo/VEDEZIDA.CTL share/quarlo/FILES.BBS share/quarlo/DORINFO1.DEF \
         share/doc/quarlo/sysop-guide.md; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
# The developers' documents stay in the checkout.
[ ! -e "$prefix/share/doc/quarlo/ARCHITECTURE.md" ] || fail "ARCHITECTURE.md installed as a sysop document"
# No archiver lands on PATH under its DOS name.
[ ! -e "$prefix/bin/pkzip" ] || fail "pkzip installed on PATH"
"$prefix/bin/quarlo" --version | grep -q '^quarlo 3.10$' || fail "installed quarlo --version"

# A board made with the installed script, with nothing of the build on PATH.
board=$work/board
mkdir -p "$board/FILES/GAMES"
env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-make-board" "$board"
[ "$(readlink "$board/COMMAND.COM")" = "$(readlink -f "$prefix/bin/quarlo-command")" ] ||
  fail "COMMAND.COM links to $(readlink "$board/COMMAND.COM"), not the installed interpreter"
cp "$prefix/share/quarlo/VEDEZIDA.CTL" "$board/"
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\n0\r\n10\r\n' >"$board/DORINFO1.DEF"
printf 'Hello from the installed door.\r\n' >"$work/HELLO.TXT"
(cd "$work" && zip -q "$board/FILES/GAMES/GAMES.ZIP" HELLO.TXT)
out=$(cd "$board" && printf 'v\r\nGAMES\r\n\r\nq\r\n' |
      env -i PATH=/usr/bin:/bin QUARLO_DRIVE_C="$board" "$prefix/bin/quarlo" /r)
grep -q 'HELLO.TXT' <<<"$out" || fail "the installed door listed no member: $out"

# --help is the script's own, not mkdir's.
help=$("$prefix/bin/quarlo-make-board" --help) || fail "quarlo-make-board --help failed"
grep -q '^  quarlo-make-board \[--door DOOR_DIR \[--areas\]\] BOARD_DIR' <<<"$help" ||
  fail "quarlo-make-board --help: $help"
[ ! -e "$work/--help" ] || fail "quarlo-make-board --help made a directory of that name"

# A door directory from the samples: the drop file and quarlo.env alone,
# then with --areas the control file and the areas it names; what is there
# is kept. The door checks the result clean.
board2=$work/board2
env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-make-board" --door doors/quarlo "$board2"
cmp -s "$board2/doors/quarlo/DORINFO1.DEF" "$prefix/share/quarlo/DORINFO1.DEF" ||
  fail "--door: no sample DORINFO1.DEF"
[ ! -e "$board2/doors/quarlo/VEDEZIDA.CTL" ] || fail "--door alone made a VEDEZIDA.CTL"
grep -qx "QUARLO_DRIVE_C=$(cd "$board2" && pwd -P)" "$board2/doors/quarlo/quarlo.env" ||
  fail "--door: quarlo.env names no drive C: $(cat "$board2/doors/quarlo/quarlo.env")"
printf 'mine\r\n' >"$board2/doors/quarlo/DORINFO1.DEF"
env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-make-board" --door doors/quarlo --areas "$board2"
[ "$(cat "$board2/doors/quarlo/DORINFO1.DEF")" = $'mine\r' ] || fail "--door replaced a drop file"
cp "$prefix/share/quarlo/DORINFO1.DEF" "$board2/doors/quarlo/DORINFO1.DEF"
cmp -s "$board2/doors/quarlo/VEDEZIDA.CTL" "$prefix/share/quarlo/VEDEZIDA.CTL" ||
  fail "--areas: no sample VEDEZIDA.CTL"
check=$(cd "$board2/doors/quarlo" && env -i PATH=/usr/bin:/bin QUARLO_DRIVE_C="$board2" \
        "$prefix/bin/quarlo" --check) || fail "the made door directory does not check clean: $check"

# The check with quarlo-door's settings, as the board runs the door.
check=$(env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-door" "$board2/doors/quarlo" --check) ||
  fail "quarlo-door --check: $check"
grep -qF "ok       the sysop's lines go to $(cd "$board2" && pwd -P)/doors/quarlo/quarlo.log (QUARLO_LOG)" <<<"$check" ||
  fail "quarlo-door --check does not check with its settings: $check"

# quarlo-door: the door directory's settings, the log and the cursor home
# by default, the exact bytes one setting away, a bad line refused.
door2=$board2/doors/quarlo
out=$(printf 'q\r\n' | env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-door" "$door2")
grep -qF $'\e[2J\e[H' <<<"$out" || fail "quarlo-door: no cursor home after the clear"
out=$(printf 'q\r\n' | env -i PATH=/usr/bin:/bin QUARLO_CLEAR_HOMES=0 "$prefix/bin/quarlo-door" "$door2")
grep -qF $'\e[2J' <<<"$out" && ! grep -qF $'\e[H' <<<"$out" || fail "QUARLO_CLEAR_HOMES=0: not the exact bytes"
printf '%s\n' 'QUARLO_DROP_FILE=$HOME/"x"' >>"$door2/quarlo.env"
out=$(printf 'q\r\n' | env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-door" "$door2" 2>&1 || true)
grep -qF 'Runtime error 002 at 0003:0010.' <<<"$out" || fail "quarlo.env's value was not taken as written: $out"
grep -qF "opening $door2/\$HOME/\"x\"" "$door2/quarlo.log" || fail "no log line in quarlo.log: $(cat "$door2/quarlo.log")"
printf '%s\n' 'echo hello' >>"$door2/quarlo.env"
status=0
env -i PATH=/usr/bin:/bin "$prefix/bin/quarlo-door" "$door2" </dev/null >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "quarlo-door ran with a quarlo.env line that is no setting (status $status)"

# make install asks apt-get only for what building needs, and builds no test.
build_deps=$(bash "$source/scripts/install-deps" --list build)
for p in g++ cmake zlib1g-dev; do grep -qx "$p" <<<"$build_deps" || fail "install-deps build lacks $p"; done
for p in libgtest-dev zip dosbox socat clang-format; do
  ! grep -qx "$p" <<<"$build_deps" || fail "install-deps build installs the test tool $p"
done
all_deps=$(bash "$source/scripts/install-deps" --list)
grep -qx dosbox <<<"$all_deps" || fail "install-deps lost the test tools"
plan=$(make -s -n -C "$source" install BUILD="$build" PREFIX="$work/nowhere")
grep -q '^scripts/install-deps build$' <<<"$plan" || fail "make install installs more than building needs: $plan"
grep -q -- '--target .*quarlo-nightly' <<<"$plan" || fail "make install builds more than the programs: $plan"
grep -q 'Building the door' <<<"$(make -s -n -C "$source" demo BUILD="$build")" ||
  fail "make demo builds without a word"

# The demo's screens follow the terminal's locale: UTF-8 frames on a UTF-8
# terminal, code page 437 otherwise. (A build directory of links, so that
# the demo board lands in the scratch directory.)
fake=$work/fake-build
mkdir -p "$fake"
for f in quarlo quarlo-command libexec; do ln -s "$(cd "$build" && pwd)/$f" "$fake/$f"; done
if grep -qix 'c.utf-\?8' <<<"$(locale -a 2>/dev/null)"; then
  demo=$(printf 'q\r\n' | LC_ALL=C.UTF-8 bash "$source/scripts/demo-board" "$fake" 2>&1)
  grep -qF '╔' <<<"$demo" || fail "the demo on a UTF-8 terminal draws no UTF-8 frame: $(head -c 300 <<<"$demo")"
else
  echo "SKIP: no C.UTF-8 locale; the demo's UTF-8 choice is not checked"
fi
demo=$(printf 'q\r\n' | LC_ALL=C bash "$source/scripts/demo-board" "$fake" 2>&1 | od -An -tx1 | tr -d ' \n')
grep -q 'c9cd' <<<"$demo" || fail "the demo on a plain terminal sends no code page 437 frame"

# Uninstalling removes every file and the directories of ours.
bash "$source/scripts/uninstall" "$work/manifest" >/dev/null
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || fail "left after uninstall: $left"
for d in libexec/quarlo share/quarlo share/doc/quarlo; do
  [ ! -d "$prefix/$d" ] || fail "$d left after uninstall"
done
echo "install test passed"
