#!/usr/bin/env bash
# The prompt: standard input at a terminal gets "vorn> ", line editing, a history and Tab
# completion; quit ends the run. The terminal is a pseudo-terminal made by script(1); without it the test is skipped.
# Usage: prompt_test.sh VORN
set -u
vorn=$1
command -v script >/dev/null || { echo "script(1) is not here: skipped"; exit 77; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
# The up arrow brings back "send p hi", which runs again; nothing after quit runs.
printf 'new p print\nsend p hi\n\033[A\nquit\nsend p never\n' |
  script -qec "$vorn" /dev/null | tr -d '\r' >out
status=${PIPESTATUS[1]}
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
grep -q '^vorn> ' out || { echo "no prompt"; fail=1; }
[ "$(grep -c '^print: hi$' out)" -eq 2 ] || { echo "the history did not bring the line back"; fail=1; }
! grep -q '^print: never$' out || { echo "a line after quit ran"; fail=1; }
[ "$fail" -eq 0 ] || cat -v out

# Tab completes a command's name, a box's name, its messages and attributes, class names after
# new and help and a class's messages after that, and a new box's @attributes; each line then
# runs as completed.
printf 'new hcomp tab\t@siz\t4\nwat\thc\t\nsend hcomp len\t\nattr hcomp siz\t\nhelp gra\t\nhelp table imp\t\nquit\n' |
  script -qec "$vorn" /dev/null | tr -d '\r' >tab
for want in '^hcomp\.0: 4$' '^hcomp\.size: 4$' '^class grafel$' '^import FILE'; do
  grep -q "$want" tab || { echo "Tab did not complete to what prints $want"; fail=1; }
done
! grep -q 'no attribute\|no box\|unknown command' tab || { echo "a completed line was refused"; fail=1; }
# Each of those Tabs completed one word: none rings the bell.
! grep -q $'\a' tab || { echo "the bell rang on a unique completion"; fail=1; }
[ "$fail" -eq 0 ] || cat -v tab

# The bell rings when a Tab completes nothing, and when it stops at a choice (here what
# "s" starts among the table's messages); a second Tab there lists the choices.
bells() { printf '%s\nquit\n' "$1" | script -qec "$vorn" /dev/null | tr -d '\r' >ring; tr -cd '\a' <ring | wc -c; }
[ "$(bells $'new hb table\nsend hb zzz\t')" -eq 1 ] || { echo "no bell when Tab completes nothing"; cat -v ring; fail=1; }
[ "$(bells $'new hb table\nsend hb s\t')" -eq 1 ] || { echo "no bell when Tab stops at a choice"; cat -v ring; fail=1; }
[ "$(bells $'new hb table\nsend hb s\t\t')" -eq 1 ] && grep -q 'setbits' ring ||
  { echo "a second Tab at a choice does not list the choices (once)"; cat -v ring; fail=1; }

# Tab completes file and folder names after the commands and messages that take a file (the
# folder's name ends in / and takes no space, so the name goes on); a unique completion rings
# no bell, and each line runs as completed.
mkdir -p sub && printf '1\n2\n3\n' >numbers_only.txt && echo 'table 5 6 ;' >sub/inner_table.txt
printf 'new fcomp table fcomp\nsend fcomp import numb\t\nattr fcomp size\nsend fcomp read su\tinn\t\nattr fcomp size\npath su\t\nquit\n' |
  script -qec "$vorn" /dev/null | tr -d '\r' >files
for want in '^fcomp\.size: 3$' '^fcomp\.size: 2$'; do
  grep -q "$want" files || { echo "Tab did not complete the file name to what prints $want"; fail=1; }
done
! grep -q 'not found\|usage' files || { echo "a completed file name was refused"; fail=1; }
! grep -q $'\a' files || { echo "a unique completion rang the bell"; fail=1; }
[ "$fail" -eq 0 ] || cat -v files
exit $fail
