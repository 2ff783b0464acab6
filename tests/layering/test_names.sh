#!/usr/bin/env bash
# Every ctest name begins with its folder under tests/ and a dot, so that
# ctest -R '^FOLDER\.' selects that folder's tests.
#   test_names.sh CTEST BUILD-DIR TESTS-DIR
set -uo pipefail
ctest=$1 build=$2 tests=$3
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p') || exit 1
[ -n "$names" ] || { echo "ctest -N listed no tests"; exit 1; }
status=0
while IFS= read -r name; do
  folder=${name%%.*}
  if [ "$folder" = "$name" ] || [ -z "$folder" ] || [ ! -d "$tests/$folder" ]; then
    echo "not named after its folder under tests/: $name"
    status=1
  fi
done <<<"$names"
exit $status
