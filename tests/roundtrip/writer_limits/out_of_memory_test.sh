#!/usr/bin/env bash
# Catches a writer that aborts when memory runs out: under `ulimit -v`, `qel a -m5` on a
# 20 MB file must say "Not enough memory", end with exit code 8, leave no temporary
# file and keep the archive that was there.
# Usage: out_of_memory_test.sh QEL
set -u
qel=$1
limit_kb=120000
[ -x "$qel" ] || { echo "no qel at $qel (build the default target)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() { echo "FAIL: $*"; cat output 2>/dev/null; exit 1; }

printf 'the old archive\n' > old.txt
"$qel" a out.qel old.txt > /dev/null || fail "the first archive was not written"
cp out.qel before.qel
seq 1 1000000 | awk '{ print $1 * 7919 % 1000003, "line", $1 }' > big.txt

status=0
( ulimit -v "$limit_kb" && exec "$qel" a -m5 out.qel big.txt ) > output 2>&1 || status=$?
[ "$status" -eq 8 ] || fail "exit code $status, expected 8"
grep -q "Not enough memory" output || fail "no \"Not enough memory\" message"
leftovers=$(find . -name '*.qeltmp*')
[ -z "$leftovers" ] || fail "temporary file left: $leftovers"
cmp -s out.qel before.qel || fail "the old archive changed"
echo "exit 8, message, no temporary file, old archive kept"
