# harness.sh: what the window tests share, sourced by each: a scratch folder, an Xvfb on a
# display it picks itself (exit 77, skipped, when it cannot start), a watchdog, and the checks
# that type commands on vorn's standard input and wait for its answers. The test sets `vorn`
# and `label` first, and starts vorn with its standard input on fd 5 (start_vorn does it),
# setting `vpid` and `out`.
work=$(mktemp -d)
vpid="" xpid="" watchdog=""
cleanup() {
  exec 5>&- 2>/dev/null
  [ -n "$vpid" ] && kill "$vpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Everything below waits with a bound; this one is for what no one thought of.
( exec >/dev/null 2>&1; sleep 120; kill -TERM $$ ) &
watchdog=$!
trap 'echo "FAIL: the $label took more than 120 s"; exit 1' TERM
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# [ Xvfb on a display it picks itself, its screen `screen` (width x height x depth) when set ]
Xvfb -displayfd 3 -screen 0 "${screen:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; kill -0 "$xpid" 2>/dev/null || break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
  echo "$label skipped: Xvfb cannot start:"; cat "$work/xvfb.log"; exit 77
fi
export DISPLAY=:$(cat "$work/display")

# Starts vorn with ARGS in the scratch folder, its standard input a pipe on fd 5, its output
# in out and err there (err kept across runs, for a test that starts vorn again).
start_vorn() {
  rm -f "$work/in"
  mkfifo "$work/in"
  (cd "$work" && exec "$vorn" "$@" <in >out 2>>err) &
  vpid=$!
  exec 5>"$work/in"
  out=$work/out
}

# Waits (at most 10 s) for a line starting with PREFIX after line N of the output; prints it.
await_line() {
  local n=$1 prefix=$2 line
  for _ in $(seq 400); do
    line=$(tail -n +"$((n + 1))" "$out" | grep -m1 -F -- "$prefix")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$vpid" 2>/dev/null || break
    sleep 0.025
  done
  echo "(no line starting \"$prefix\")"
  return 1
}
# Types a command on vorn's standard input and prints the line it answers with.
ask() {
  local n
  n=$(wc -l <"$out")
  echo "$1" >&5
  await_line "$n" "$2"
}
# Puts standard input (or FILE) on the clipboard as another program does, and waits (at most
# 10 s) until that program holds it: xclip takes the selection only after it returns, and until
# then a paste reads what vorn copied last. xclip offers no text/plain; vorn does.
clip_in() {
  local targets
  xclip -i -selection clipboard "$@" 2>/dev/null
  for _ in $(seq 200); do
    targets=$(timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null)
    [[ $targets == *UTF8_STRING* && $targets != *text/plain* ]] && return 0
    sleep 0.05
  done
  return 1
}
check() {  # check WHAT GOT WANT
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: got \"$2\", want \"$3\""; fi
}
# expect WHAT COMMAND WANT: asks until the answer is WANT (at most 10 s): what the window
# system does reaches vorn on its own connection, in its own time.
expect() {
  local got
  for _ in $(seq 100); do
    got=$(ask "$2" "${3%%:*}:")
    [ "$got" = "$3" ] && { echo "ok: $1"; return 0; }
    sleep 0.1
  done
  fail "$1: got \"$got\", want \"$3\""
}
# A question up in window $1 (Save, Don't Save, Cancel): its panel ends in a grey line 58
# pixels under the menu bar, left of every box.
question_up() { [ "$(import -window "$1" -crop 1x1+2+80 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}')" = "#808080" ]; }
question_gone() { ! question_up "$1"; }
# Waits for a condition (a command), at most 10 s.
await() {
  for _ in $(seq 400); do "$@" && return 0; sleep 0.025; done
  return 1
}

