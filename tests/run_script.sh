#!/usr/bin/env bash
# Runs one vorn script in a scratch folder and compares what it prints with the expected
# text beside it: NAME.out for standard output, NAME.err (when present) for standard error
# together with exit status 1; otherwise the script must exit 0. A script without NAME.out
# (an example) must only run cleanly.
set -u
vorn=$1; script=$2
dir=$(dirname "$script"); base=${script%.vorn}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$dir"/. "$work"/ 2>/dev/null
cd "$work" || exit 2
"$vorn" "$work/$(basename "$script")" >"$work/.stdout" 2>"$work/.stderr"
status=$?
fail=0
if [ -f "$base.out" ]; then
  if ! diff -u "$base.out" "$work/.stdout"; then fail=1; fi
fi
if [ -f "$base.err" ]; then
  if ! diff -u "$base.err" "$work/.stderr"; then fail=1; fi
  [ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; fail=1; }
else
  if [ "$status" -ne 0 ]; then echo "exit status $status, expected 0"; cat "$work/.stderr"; fail=1; fi
fi
exit $fail
