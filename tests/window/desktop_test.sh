#!/usr/bin/env bash
# desktop_test.sh VORN EXAMPLES: vorn --window on examples/draw.vpat as a desktop program, under
# an Xvfb of its own with a window manager (openbox) that frames, places, activates and closes
# the windows: titles, where windows open, saving from the patcher window and reopening,
# closing a changed patcher, the first click into a window that is not active, keys held
# through a change of focus, the wheel and zoom about the pointer, the question before
# quitting in front with the focus, and how soon the run ends once nothing is left to ask. The window manager moves
# windows to make room for its frames: positions are checked by their relations, not their
# numbers. Exits 77 (skipped) only when Xvfb or openbox cannot start.
set -u
vorn=$(realpath "$1") examples=$(realpath "$2")
for tool in Xvfb openbox xdotool xprop import; do
  command -v "$tool" >/dev/null || { echo "desktop tests skipped: $tool is not installed"; exit 77; }
done
label="desktop tests"
. "$(dirname "$0")/harness.sh"

# [ openbox on the Xvfb: ready once it answers for its desktops ]
openbox --sm-disable >"$work/openbox.log" 2>&1 &
obpid=$!
trap 'kill "$obpid" 2>/dev/null; cleanup' EXIT
await sh -c 'xdotool get_num_desktops >/dev/null 2>&1' || {
  echo "$label skipped: openbox cannot start:"; cat "$work/openbox.log"; exit 77; }

# [ vorn ending on its own; its standard input closed after it ]
stop_vorn() {
  await sh -c "! kill -0 $vpid 2>/dev/null" || fail "$1"
  wait "$vpid" 2>/dev/null
  vpid=""
  exec 5>&-
}
# timed_end WHAT KEYS...: the keys end the run; says how long after them vorn has ended (the
# time xdotool takes to send them included). Not a test of speed: a bound only for a hang.
timed_end() {
  local what=$1 t0 ms
  shift
  t0=$(date +%s%N)
  xdotool key "$@"
  ( sleep 10; kill "$vpid" 2>/dev/null ) & local guard=$!
  wait "$vpid" 2>/dev/null
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  kill "$guard" 2>/dev/null; wait "$guard" 2>/dev/null
  vpid=""
  exec 5>&-
  echo "measured: the run ended $ms ms after $what"
  [ "$ms" -lt 10000 ] || fail "$what: vorn still ran after 10 s"
}
# Window ids from bottom to top, as the manager stacks them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# True when window $1 stands above window $2.
above() {
  local a b i=0 ia=-1 ib=-1
  a=$(printf '0x%x' "$1") b=$(printf '0x%x' "$2")
  for id in $(stacking); do
    [ "$((id))" -eq "$((a))" ] && ia=$i
    [ "$((id))" -eq "$((b))" ] && ib=$i
    i=$((i + 1))
  done
  [ "$ia" -gt "$ib" ] && [ "$ib" -ge 0 ]
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Activates the window through the manager, as a click on its frame would (bounded).
activate() { timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || fail "$1 does not become active"; }
title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }
position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
# The table's editor asks for 100 by 100 at the patcher's own place: below its least size,
# and exactly over the patcher.
sed 's/"vornclass": "table",/&\n          "editor_rect": [100.0, 100.0, 100.0, 100.0],/' "$examples/draw.vpat" >"$work/draw.vpat"

start_vorn --window draw.vpat
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^draw.vpat$' | head -1)
[ -n "$main" ] || { fail "no window for draw.vpat"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null
echo "watch t" >&5

# [ Titles: the file's name; a window placed and framed by the manager is no change ]
await sh -c "xdotool getwindowgeometry $main | grep -q 'Geometry: 300x222'" || fail "patcher window: $(geometry "$main")"
ask 'time' 'time:' >/dev/null
check "title" "$(xdotool getwindowname "$main")" "draw.vpat"
# [ The program's class and icon, by which a desktop shows the window as its entry's ]
check "the class" "$(xprop -id "$main" WM_CLASS | sed 's/^[^=]*= //')" '"vorn", "vorn"'
xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (48 x 48)' && echo "ok: the window carries the 48 px icon" ||
  fail "no icon on the window: $(xprop -id "$main" _NET_WM_ICON | head -c 200)"
expect "opened unchanged" 'changed' "changed: 0"

# [ The editor: asked below its least size it opens at it, and never exactly on its patcher ]
# The view stands at 20, 50, 256 by 128 under the 22 of the menu bar: index i under x from
# 4 i, value 64 at its middle. A double-click on the table opens its editor.
xdotool mousemove --window "$main" 60 48 click --repeat 2 --delay 80 1
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
[ -n "$editor" ] || { fail "a double-click on the table opens no editor"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null
check "editor at its least size" "$(geometry "$editor")" "150x192"
[ "$(position "$editor")" != "$(position "$main")" ] && echo "ok: the editor is not over its patcher" ||
  fail "the editor opens exactly over its patcher, at $(position "$editor")"

# [ The first click into a window that is not active reaches the box under it ]
echo "window t move 600 400" >&5
activate "$editor"
ask 'time' 'time:' >/dev/null
xdotool mousemove --window "$main" 62 136 click 1
expect "the first click into the patcher window draws" 'send t 10' "t.0: 64"
await title_is "$main" "draw.vpat •" || fail "drawn: the title is \"$(xdotool getwindowname "$main")\""

# [ Keys held when a window gains the focus act only once pressed again ]
# Indexes 17 to 24 selected in the editor (its view 5, 5, 142 by 162 under the bar: index i
# under x from 2.22 i); a Delete held down in the patcher window goes on repeating as the
# editor takes the focus.
echo "send t.view selecttool" >&5
xdotool mousemove --window "$editor" 43 100 mousedown 1 mousemove --window "$editor" 55 100 \
  mousemove --window "$editor" 62 100 mouseup 1
expect "a selection to clear" 'enabled t clr' "t.clr: enabled 1 checked 0"
activate "$main"
xdotool keydown Delete
sleep 0.3
activate "$editor"
sleep 0.6
xdotool keyup Delete
ask 'time' 'time:' >/dev/null
expect "a held Delete clears nothing" 'attr t size' "t.size: 64"
xdotool key Delete
expect "pressed again, Delete clears" 'attr t size' "t.size: 56"
xdotool key ctrl+z
expect "Ctrl+Z takes it back" 'attr t size' "t.size: 64"
activate "$main"
xdotool keydown ctrl+shift+z
sleep 0.3
activate "$editor"
sleep 0.6
xdotool keyup ctrl+shift+z
ask 'time' 'time:' >/dev/null
expect "a held Ctrl+Shift+Z redoes nothing" 'attr t size' "t.size: 64"

# [ Zoom about the pointer, and the wheel over a zoomed view ]
# Window x 80 of the editor is x 75 of its view: index 33 (64 * 75 / 142); window y 100 is
# y 73: value 70. Zoomed 1.728 times about that point, the pencil there still writes index
# 33; Shift and the wheel turned down move the table 40 pixels to the left under the pointer,
# 40 / 1.728 of the view's 142: to index 44.
echo "send t.view penciltool" >&5
activate "$editor"
xdotool mousemove --window "$editor" 80 100 key equal equal equal
ask 'time' 'time:' >/dev/null
xdotool click 1
expect "zoomed about the pointer, the index under it stays" 'send t 33' "t.0: 70"
xdotool keydown shift click 5 keyup shift
ask 'time' 'time:' >/dev/null
xdotool click 1
expect "the wheel scrolls the zoomed view sideways" 'send t 44' "t.0: 70"

# [ A patcher larger than its window scrolls: a box beyond its edge is reached ]
# At 200 by 150 the patcher (its boxes to 276, 178) shows bars along its right and bottom
# edges, 12 wide. Over no box, two notches of Shift and the wheel scroll 80 pixels right:
# window x 180 is then x 260 of the patcher, index 60 of the view, which stood past the edge.
xdotool windowsize "$main" 200 172
await sh -c "xdotool getwindowgeometry $main | grep -q 'Geometry: 200x172'" || fail "patcher window: $(geometry "$main")"
activate "$main"
xdotool mousemove --window "$main" 160 32 keydown shift click 5 click 5 keyup shift
ask 'time' 'time:' >/dev/null
xdotool mousemove --window "$main" 180 100 click 1
expect "scrolled, the view's far end" 'send t 60' "t.0: 100"
check "and nothing at the index the window's x 180 showed before" "$(ask 'send t 40' 't.0:')" "t.0: 0"
activate "$editor"
xdotool key alt+F4
expect "Alt+F4 closes the editor" 'window t' "t.window: none"

# [ Ctrl+S in the patcher window saves it; closing it then asks nothing ]
activate "$main"; xdotool key ctrl+s
await title_is "$main" "draw.vpat" || fail "Ctrl+S: the title keeps its mark"
activate "$main"
timed_end "closing the last window, saved" alt+F4
cp "$work/draw.vpat" "$work/saved.vpat"

# [ Reopened, the patcher shows the drawing; a change then asks before closing ]
start_vorn --window draw.vpat
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^draw.vpat$' | head -1)
[ -n "$main" ] || { fail "no window for draw.vpat, reopened"; cat "$work/err"; exit 1; }
echo "watch t" >&5
expect "reopened: the drawing" 'send t 10' "t.0: 64"
check "reopened: the title" "$(xdotool getwindowname "$main")" "draw.vpat"
# Index 1 under x 26, value 100 at y 28 of the view (y 100 of the window).
activate "$main"
xdotool mousemove --window "$main" 26 100 click 1
expect "a change" 'send t 1' "t.0: 100"
await title_is "$main" "draw.vpat •" || fail "the change is not marked"
xdotool key alt+F4
await question_up "$main" && echo "ok: closing a changed patcher asks" || fail "closing a changed patcher did not ask"
xdotool key Escape
await question_gone "$main" || fail "Escape leaves the question up"
check "Cancel keeps the patcher and its change" "$(xdotool getwindowname "$main" 2>/dev/null)" "draw.vpat •"
xdotool key alt+F4
await question_up "$main" || fail "closing again did not ask"
timed_end "Don't Save" d

# [ Ctrl+Q in the editor asks in the patcher window, raised and given the keys first ]
start_vorn --window draw.vpat
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^draw.vpat$' | head -1)
[ -n "$main" ] || { fail "no window for draw.vpat, opened a third time"; cat "$work/err"; exit 1; }
echo "send t set 0 5" >&5
ask 'time' 'time:' >/dev/null
xdotool mousemove --window "$main" 60 48 click --repeat 2 --delay 80 1
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
[ -n "$editor" ] || { fail "no editor, opened a third time"; exit 1; }
activate "$editor"
await above "$editor" "$main" || fail "the editor, activated, is not above the patcher window"
xdotool key ctrl+q
await question_up "$main" && echo "ok: Ctrl+Q in the editor asks in the patcher window" ||
  fail "Ctrl+Q in the editor: no question in the patcher window"
await above "$main" "$editor" && echo "ok: the window that asks is raised above the editor" ||
  fail "the window that asks stays behind: stacking $(stacking)"
await active_is "$main" && echo "ok: the window that asks has the focus" ||
  fail "the window that asks has no focus (active: $(xdotool getactivewindow))"
xdotool key Escape
await question_gone "$main" && echo "ok: Escape, typed with no click, reaches the question" ||
  fail "the question did not take the keys"
# With two changed patchers, each question in turn is in front with the focus.
cp "$work/draw.vpat" "$work/two.vpat"
echo "open two.vpat" >&5
two=$(timeout 10 xdotool search --sync --onlyvisible --name '^two.vpat$' | head -1)
[ -n "$two" ] || { fail "no window for two.vpat"; exit 1; }
echo "send t set 0 9" >&5
await title_is "$two" "two.vpat •" || fail "two.vpat: the change is not marked"
activate "$editor"
xdotool key ctrl+q
first=$main second=$two
await question_up "$main" || { first=$two second=$main; }
if await question_up "$first" && await active_is "$first"; then
  echo "ok: Ctrl+Q with two changed patchers: the first question in front with the focus"
else
  fail "Ctrl+Q with two changed patchers: the first question is not in front with the focus"
fi
xdotool key d
if await question_up "$second" && await active_is "$second"; then
  echo "ok: then the second question in front with the focus"
else
  fail "the second question is not in front with the focus (active: $(xdotool getactivewindow))"
fi
timed_end "Ctrl+Q and Don't Save" d
cmp -s "$work/draw.vpat" "$work/saved.vpat" && echo "ok: Don't Save leaves the file as it was" ||
  fail "Don't Save: the file changed"

if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "desktop tests passed"
exit $((fails > 0))
