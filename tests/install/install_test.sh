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

for f in bin/quarlo bin/quarlo-command bin/quarlo-make-board bin/quarlo-nightly \
         libexec/quarlo/pkzip libexec/quarlo/pkunzip libexec/quarlo/pak \
         libexec/quarlo/lharc libexec/quarlo/zip2exe; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in share/man/man1/quarlo.1 share/man/man1/quarlo-command.1 \
         share/quarlo/VEDEZIDA.CTL share/quarlo/FILES.BBS share/doc/quarlo/sysop-guide.md; do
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

# Uninstalling removes every file and the directories of ours.
bash "$source/scripts/uninstall" "$work/manifest" >/dev/null
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || fail "left after uninstall: $left"
for d in libexec/quarlo share/quarlo share/doc/quarlo; do
  [ ! -d "$prefix/$d" ] || fail "$d left after uninstall"
done
echo "install test passed"
