#!/usr/bin/env bash
# Runs one vorn script in a scratch folder and compares what it prints with the expected
# text beside it: NAME.out for standard output (the commands' output and posts), NAME.err for
# standard error (errors, warnings, script mistakes; empty when the file is absent). With
# NAME.err the run must exit 1, as a run with an error or a script mistake does; otherwise 0.
# A script without NAME.out (an example) must only run cleanly: exit 0, nothing on standard
# error.
#   NAME.args    options put before the script (@BUILD@ is the folder of vorn); with @WORK@
#                (the scratch folder) among them, they are the whole command line
#   NAME.status  the expected exit status, when it is not what NAME.err implies (0 for a run
#                whose standard error holds warnings only)
#   NAME.stdin   the script goes to standard input instead: vorn gets NAME.args followed by
#                the words of NAME.stdin (such as "-", or nothing)
#   F.expected   for a file F beside the script: after the run F must equal it (a file the
#                script writes)
# In what vorn prints, the scratch folder reads as "." and the folder of vorn as "@BUILD@".
set -u
build=$(cd "$(dirname "$1")" && pwd); vorn=$build/$(basename "$1")
dir=$(cd "$(dirname "$2")" && pwd); name=$(basename "$2" .vorn); base=$dir/$name
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$dir"/. "$work"/ 2>/dev/null
cd "$work" || exit 2
args=()
script=("$name.vorn")
if [ -f "$base.args" ]; then
  read -r -a args < <(sed -e "s|@BUILD@|$build|g" -e "s|@WORK@|$work|g" "$base.args")
  grep -q "@WORK@" "$base.args" && script=()
fi
# The script is named as a user in its folder would name it, so errors read NAME.vorn:LINE.
if [ -f "$base.stdin" ]; then
  more=(); read -r -a more < "$base.stdin" || true
  "$vorn" "${args[@]}" "${more[@]}" <"$name.vorn" >"$work/.stdout.raw" 2>"$work/.stderr.raw"
else
  "$vorn" "${args[@]}" "${script[@]}" >"$work/.stdout.raw" 2>"$work/.stderr.raw"
fi
status=$?
for s in stdout stderr; do
  sed -e "s|$work|.|g" -e "s|$build|@BUILD@|g" "$work/.$s.raw" >"$work/.$s"
done
fail=0
if [ -f "$base.out" ]; then
  if ! diff -u "$base.out" "$work/.stdout"; then fail=1; fi
fi
expect=0
if [ -f "$base.err" ]; then
  if ! diff -u "$base.err" "$work/.stderr"; then fail=1; fi
  expect=1
elif [ -s "$work/.stderr" ]; then
  echo "standard error, expected empty:"; cat "$work/.stderr"; fail=1
fi
[ -f "$base.status" ] && expect=$(cat "$base.status")
if [ "$status" -ne "$expect" ]; then
  echo "exit status $status, expected $expect"; cat "$work/.stderr"; fail=1
fi
for e in "$dir/$name".*.expected; do
  [ -e "$e" ] || continue
  made=$(basename "${e%.expected}")
  if [ ! -f "$work/$made" ]; then echo "$made was not written"; fail=1; continue; fi
  if ! diff -u "$e" "$work/$made"; then fail=1; fi
done
exit $fail
