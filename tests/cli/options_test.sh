#!/usr/bin/env bash
# The vorn program's command line: each case runs vorn with its words and checks the exit
# status and the start of what it prints. Usage: options_test.sh VORN
set -u
vorn=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
printf 'new r table @size 4\nwatch r\nsend r set 0 1 1 1 1\nsend r bang\nsend r bang\nsend r bang\n' > rand.vorn
printf 'new p print\nsend p ok\n' > ok.vorn
fail=0
usage='usage: vorn [OPTIONS] [SCRIPT | FILE.vpat]; see vorn --help'

# words | status | stream | the first line of that stream
cases=(
  "-h|0|out|usage: vorn [OPTIONS] [SCRIPT | -]"
  "--help|0|out|usage: vorn [OPTIONS] [SCRIPT | -]"
  "--version|0|out|vorn "
  "--bogus|2|err|vorn: unknown option --bogus"
  "-x ok.vorn|2|err|vorn: unknown option -x"
  "--help=1|2|err|vorn: --help takes no value"
  "--echo=yes ok.vorn|2|err|vorn: --echo takes no value"
  "--seed|2|err|vorn: --seed needs a value"
  "--seed=|2|err|vorn: --seed needs a whole number from 0 to 4294967295, not \"\""
  "--seed -1 ok.vorn|2|err|vorn: --seed needs a whole number from 0 to 4294967295, not \"-1\""
  "--seed 4294967296 ok.vorn|2|err|vorn: --seed needs a whole number from 0 to 4294967295, not \"4294967296\""
  "--memory-limit 12Q ok.vorn|2|err|vorn: --memory-limit needs a size in bytes above 0 (K, M or G may follow), not \"12Q\""
  "--memory-limit=0 ok.vorn|2|err|vorn: --memory-limit needs a size in bytes above 0 (K, M or G may follow), not \"0\""
  "--path|2|err|vorn: --path needs a value"
  "--window=yes ok.vorn|2|err|vorn: --window takes no value"
  "ok.vorn ok.vorn|2|err|vorn: one script at a time (also given: ok.vorn)"
  "--memory-limit 512M ok.vorn|0|out|print: ok"
  "--path=. --seed=7 ok.vorn|0|out|print: ok"
  "--echo ok.vorn|0|out|> new p print"
  "-- ok.vorn|0|out|print: ok"
)
for c in "${cases[@]}"; do
  IFS='|' read -r words status stream first <<<"$c"
  read -r -a argv <<<"$words"
  "$vorn" "${argv[@]}" </dev/null >out 2>err
  got=$?
  line=$(head -n 1 "$stream")
  if [ "$got" -ne "$status" ] || [[ "$line" != "$first"* ]]; then
    echo "vorn $words: status $got (expected $status), first line of std$stream: \"$line\""
    echo "  expected it to start with: \"$first\""
    fail=1
  fi
  # A usage error says why, then one line of usage, on standard error; nothing on standard
  # output, and not the whole help.
  if [ "$status" -eq 2 ] && { [ -s out ] || [ "$(wc -l <err)" -ne 2 ] || [ "$(sed -n 2p err)" != "$usage" ]; }; then
    echo "vorn $words: expected the reason and \"$usage\" on standard error alone, got:"; cat err; fail=1
  fi
done

# --seed N and --seed=N are the same seed; without one the seed is fixed, so runs repeat.
a=$("$vorn" --seed 12345 rand.vorn); b=$("$vorn" --seed=12345 rand.vorn)
c=$("$vorn" rand.vorn); d=$("$vorn" rand.vorn)
[ "$a" = "$b" ] || { echo "--seed 12345 and --seed=12345 differ"; fail=1; }
[ "$c" = "$d" ] || { echo "two runs without --seed differ"; fail=1; }
"$vorn" --help | grep -q "the seed is fixed" || { echo "--help does not say the seed is fixed"; fail=1; }

# --window without a display says so in one line, runs nothing and exits 2.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$vorn" --window ok.vorn </dev/null >out 2>err
got=$?
if [ "$got" -ne 2 ] || [ "$(wc -l <err)" -ne 1 ] || ! grep -q '^vorn: --window: ' err || [ -s out ]; then
  echo "vorn --window without a display: status $got, standard error:"; cat err; fail=1
fi

# help inside a script lists the same commands as --help, then ends with the box classes.
"$vorn" --help | sed -n '/^commands/,$p' >want
echo help | "$vorn" - >got
head -n "$(wc -l <want)" got | diff -u want - || { echo "help in a script differs from --help"; fail=1; }
tail -n +"$(($(wc -l <want) + 1))" got >classes
if ! head -n 1 classes | grep -q '^classes' || ! grep -qw table classes || ! grep -qw grafel classes; then
  echo "help in a script does not end with the classes:"; cat classes; fail=1
fi
exit $fail
