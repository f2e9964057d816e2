#!/usr/bin/env bash
# Standard output and standard error of a run, and its exit status: what the commands print
# and posts (a print box's too) go to standard output; errors and warnings of boxes and of
# the host, and script mistakes, to standard error; any error or mistake makes the exit
# status 1, warnings alone do not; the run always goes on to its end.
# Usage: streams_test.sh VORN
set -u
vorn=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
printf '1\n2\n3\n' > data.txt
head='new t table st @size 2\nwatch t\nnew p print\n'
tail='send t length\nsend p done\n'
# name | the middle of the script | status | standard output | standard error (\n between lines)
cases=(
  "clean|send t import data.txt|0|t.0: 3\nprint: done|"
  "box error|send t import nosuch.txt|1|t.0: 2\nprint: done|error t: nosuch.txt: file not found"
  "host error|send t nosuchmessage|1|t.0: 2\nprint: done|error t: doesn't understand \"nosuchmessage\""
  "warning only|send t refer nothing|0|t.0: 2\nprint: done|warn t: refer: nothing is not a table"
  "script mistake|nosuchcommand|1|t.0: 2\nprint: done|job.vorn:4: unknown command \"nosuchcommand\""
)
fail=0
for c in "${cases[@]}"; do
  IFS='|' read -r name middle status out err <<<"$c"
  printf "$head%s\n$tail" "$middle" > job.vorn
  "$vorn" job.vorn > got.out 2> got.err
  got=$?
  printf "$out\n" > want.out
  if [ -n "$err" ]; then printf "$err\n" > want.err; else : > want.err; fi
  if [ "$got" -ne "$status" ] || ! cmp -s want.out got.out || ! cmp -s want.err got.err; then
    echo "$name: exit status $got (expected $status)"
    diff -u want.out got.out; diff -u want.err got.err
    fail=1
  fi
done

# Both streams on one terminal keep the order in which their lines happened.
printf 'new t table st2 @size 2\nwatch t\nsend t 0\nsend t nosuch\nsend t 1\nbogus\nsend t length\n' > order.vorn
"$vorn" order.vorn > both 2>&1
printf 't.0: 0\nerror t: doesn'"'"'t understand "nosuch"\nt.0: 0\norder.vorn:6: unknown command "bogus"\nt.0: 2\n' > want
diff -u want both || { echo "the two streams together are out of order"; fail=1; }
exit $fail
