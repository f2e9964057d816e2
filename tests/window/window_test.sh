#!/usr/bin/env bash
# window_test.sh VORN WMCLOSE EXAMPLES: vorn --window on examples/draw.vpat under an Xvfb of its
# own, driven as a person would with xdotool (pointer, double-click, menu bar, shortcuts,
# resizing), the system clipboard read and written with xclip, and a screenshot taken with
# import compared with the host's own picture of the same window. The state is checked by
# commands typed on vorn's standard input. Exits 77 (skipped) only when Xvfb cannot start.
#
# There is no window manager under Xvfb: windows stand where the host puts them, and the close
# request a window manager sends (WM_DELETE_WINDOW) comes from the small wmclose program.
set -u
vorn=$(realpath "$1") wmclose=$(realpath "$2") examples=$(realpath "$3")
for tool in Xvfb xdotool xclip import compare identify; do
  command -v "$tool" >/dev/null || { echo "window tests skipped: $tool is not installed"; exit 77; }
done
label="window tests"
. "$(dirname "$0")/harness.sh"

# [ vorn on the example, its standard input a pipe the test writes to ]
cp "$examples/draw.vpat" "$work/"
start_vorn --window draw.vpat

main=$(timeout 10 xdotool search --sync --onlyvisible --name '^draw.vpat$' | head -1)
[ -n "$main" ] || { fail "no window for draw.vpat"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null  # the loop runs: the window is on screen and takes the pointer
echo "watch t" >&5

# [ A pencil stroke across the view of the patcher ]
# The view stands at 20, 50, 256 by 128 under the 22 of the menu bar: index i under x from
# 4 i, value 64 at its middle.
xdotool mousemove --window "$main" 22 136 mousedown 1 mousemove --window "$main" 150 136 \
  mousemove --window "$main" 274 136 mouseup 1
expect "pencil: index 0" 'send t 0' "t.0: 64"
expect "pencil: index 40" 'send t 40' "t.0: 64"
expect "pencil: index 63" 'send t 63' "t.0: 64"

# [ A double-click on the table opens its editor ]
xdotool mousemove --window "$main" 60 48 click --repeat 2 --delay 80 1
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
[ -n "$editor" ] || { fail "a double-click on the table opens no editor"; cat "$work/err"; exit 1; }
# It would open at 100, 100, over the box: it opens right of the patcher window (100, 100,
# 300 by 244), 8 pixels from it, there being no frame.
expect "editor opens" 'window t' 't.window: 408. 100. 300. 300. visible 1 title "foo"'
check "editor's window size" "$(xdotool getwindowgeometry "$editor" | grep Geometry | tr -d ' ')" "Geometry:300x322"

# [ Drawing in the editor: its view is 5, 5, 292 by 292 under the 22 of the menu bar ]
# y 73 in the view: value 96.
xdotool mousemove --window "$editor" 6 100 mousedown 1 mousemove --window "$editor" 150 100 \
  mousemove --window "$editor" 296 100 mouseup 1
expect "editor pencil: index 0" 'send t 0' "t.0: 96"
expect "editor pencil: index 63" 'send t 63' "t.0: 96"

# [ Tools from the menu bar: File, Edit, View, Tools, Table; its items 20 high under the bar ]
xdotool mousemove --window "$editor" 150 11 click 1 mousemove --window "$editor" 200 72 click 1
expect "Tools > Line" 'attr t.view tool' "t.view.tool: 2"
expect "Line checked" 'enabled t linetool' "t.linetool: enabled 1 checked 1"
xdotool mousemove --window "$editor" 150 11 click 1 mousemove --window "$editor" 200 52 click 1
expect "Tools > Select" 'attr t.view tool' "t.view.tool: 1"

# [ View > Lines and View > Show Axes: the tenth and the sixth of its items ]
xdotool mousemove --window "$editor" 105 11 click 1 mousemove --window "$editor" 150 212 click 1
expect "View > Lines" 'attr t.view drawstyle' "t.view.drawstyle: 2"
expect "Lines checked" 'enabled t drawlines' "t.drawlines: enabled 1 checked 1"
xdotool mousemove --window "$editor" 105 11 click 1 mousemove --window "$editor" 150 132 click 1
expect "View > Show Axes" 'attr t.view axes' "t.view.axes: 1"
expect "Show Axes checked" 'enabled t showaxes' "t.showaxes: enabled 1 checked 1"

# [ Select indexes 8 to 11 (x 38 to 57 in the view), Ctrl+C, and xclip sees the copy ]
echo "send t set 8 80 90 100 110" >&5
xdotool mousemove --window "$editor" 43 100 mousedown 1 mousemove --window "$editor" 55 100 \
  mousemove --window "$editor" 62 100 mouseup 1
expect "selection offers copy" 'enabled t copy' "t.copy: enabled 1 checked 0"
xdotool windowfocus --sync "$editor" key ctrl+c
want=$(printf '80 90\n100 110 ' | od -c)
clip_is() { [ "$(xclip -o -selection clipboard 2>/dev/null | od -c)" = "$1" ]; }
await clip_is "$want"
check "Ctrl+C to the system clipboard" "$(xclip -o -selection clipboard | od -c)" "$want"

# [ Text another program put on the clipboard pastes over the selection ]
printf '7 8 9' | clip_in
xdotool key ctrl+v
expect "Ctrl+V: size" 'attr t size' "t.size: 63"
expect "Ctrl+V: index 8" 'send t 8' "t.0: 7"
expect "Ctrl+V: index 10" 'send t 10' "t.0: 9"
expect "Ctrl+V: index 11" 'send t 11' "t.0: 96"

# [ Ctrl+Z takes the paste back, Ctrl+Shift+Z makes it again ]
xdotool key ctrl+z
expect "Ctrl+Z: size" 'attr t size' "t.size: 64"
expect "Ctrl+Z: index 8" 'send t 8' "t.0: 80"
xdotool key ctrl+shift+z
expect "Ctrl+Shift+Z: size" 'attr t size' "t.size: 63"
expect "Ctrl+Shift+Z: index 8" 'send t 8' "t.0: 7"

# [ On the pasted run 7 8 9: Table > Reverse, 64 typed and Return, Up, View > Zoom to Selection
#   and Ctrl+Backspace back, then each edit taken back with Ctrl+Z ]
xdotool mousemove --window "$editor" 200 11 click 1 mousemove --window "$editor" 200 32 click 1
expect "Table > Reverse" 'send t 8' "t.0: 9"
xdotool type 64
xdotool key Return
expect "64 and Return" 'send t 9' "t.0: 64"
xdotool key Up
expect "Up" 'send t 10' "t.0: 65"
xdotool mousemove --window "$editor" 105 11 click 1 mousemove --window "$editor" 150 72 click 1
expect "View > Zoom to Selection" 'enabled t zoomback' "t.zoomback: enabled 1 checked 0"
xdotool key ctrl+BackSpace
expect "Ctrl+Backspace" 'enabled t zoomback' "t.zoomback: enabled 0 checked 0"
xdotool key ctrl+z ctrl+z
expect "Ctrl+Z twice: the reverse" 'send t 10' "t.0: 7"
xdotool key ctrl+z
expect "Ctrl+Z: the pasted values again" 'send t 8' "t.0: 7"

# [ Resizing the editor: the view follows; the constraint holds ]
xdotool windowsize "$editor" 500 422
expect "resized" 'window t' 't.window: 408. 100. 500. 400. visible 1 title "foo"'
echo "render t.view view.png" >&5
ask 'time' 'time:' >/dev/null
check "the view follows" "$(identify -format '%wx%h' "$work/view.png")" "492x392"
xdotool windowsize "$editor" 100 100
await sh -c "xdotool getwindowgeometry $editor | grep -q 150x192"
expect "kept within the constraint" 'window t' 't.window: 408. 100. 150. 170. visible 1 title "foo"'
xdotool windowsize "$editor" 400 322
expect "resized again" 'window t' 't.window: 408. 100. 400. 300. visible 1 title "foo"'

# [ The screenshot is the host's picture of the window ]
xdotool mousemove 1200 1000
same_pixels() {
  echo "window t snapshot snap.png" >&5
  ask 'time' 'time:' >/dev/null
  import -window "$editor" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -crop 400x300+0+22 +repage "$work/content.png" &&
    [ "$(compare -metric AE "$work/content.png" "$work/snap.png" null: 2>&1)" = "0" ]
}
if await same_pixels; then echo "ok: the screenshot is the snapshot"; else fail "screenshot: $(compare -metric AE "$work/content.png" "$work/snap.png" null: 2>&1) pixels differ from the snapshot"; fi

# [ Save As through the window's own dialog, which stops nothing else ]
# The prompt's lower edge is a grey line 30 pixels under the menu bar, left of the view.
prompt_up() { [ "$(import -window "$editor" -crop 1x1+2+52 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}')" = "#808080" ]; }
xdotool windowfocus --sync "$editor" key ctrl+shift+s
await prompt_up || fail "Save As: no prompt in the editor"
check "standard input runs while the prompt is open" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"
xdotool windowmove "$editor" 600 100  # off the patcher window's view
expect "editor aside" 'window t' 't.window: 600. 100. 400. 300. visible 1 title "foo"'
xdotool mousemove --window "$main" 22 88 click 1
expect "the patcher window draws while the prompt is open" 'send t 0' "t.0: 112"
xdotool windowfocus --sync "$editor"
xdotool type --delay 20 saved.txt
xdotool key Return
await test -s "$work/saved.txt" || fail "Save As: saved.txt was not written"
check "Save As: the table file" "$(head -c 12 "$work/saved.txt" 2>/dev/null)" "table 112 96"

# [ The window manager's close request frees the editor; the box keeps its rectangle ]
xdotool windowmove "$editor" 700 500
expect "moved" 'window t' 't.window: 700. 500. 400. 300. visible 1 title "foo"'
"$wmclose" "$editor"
expect "closed" 'window t' "t.window: none"
xdotool mousemove --window "$main" 60 48 click --repeat 2 --delay 80 1
timeout 10 xdotool search --sync --onlyvisible --name '^foo$' >/dev/null
expect "reopens where it was" 'window t' 't.window: 700. 500. 400. 300. visible 1 title "foo"'

# [ A menu that would pass the window's right edge opens left of its title, inside it ]
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
xdotool windowsize "$editor" 300 322
expect "narrowed" 'window t' 't.window: 700. 500. 300. 300. visible 1 title "foo"'
xdotool mousemove --window "$editor" 150 11 click 1 mousemove --window "$editor" 120 92 click 1
expect "Tools > Hand, left of its title" 'attr t.view tool' "t.view.tool: 3"
xdotool windowfocus --sync "$editor" key ctrl+w
expect "Ctrl+W closes the editor" 'window t' "t.window: none"

# [ A drawing in a table that saves its values is a change: the title says so ]
title_is() { [ "$(xdotool getwindowname "$1")" = "$2" ]; }
check "drawn: the patcher's title" "$(xdotool getwindowname "$main")" "draw.vpat •"

# [ Ctrl+S in the patcher window saves it to its file; the mark goes ]
xdotool windowfocus --sync "$main" key ctrl+s
await title_is "$main" "draw.vpat" || fail "Ctrl+S: the title keeps its mark"
grep -q '"table_data"' "$work/draw.vpat" && echo "ok: Ctrl+S: the values are in the file" || fail "Ctrl+S: no values in the file"

# [ Moving the table's editor is a change: the table saves its rectangle ]
xdotool mousemove --window "$main" 60 48 click --repeat 2 --delay 80 1
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
expect "the editor reopened" 'window t' 't.window: 700. 500. 300. 300. visible 1 title "foo"'
expect "opened where it stood: no change" 'changed' "changed: 0"
xdotool windowmove "$editor" 80 90
expect "the editor moved" 'window t' 't.window: 80. 90. 300. 300. visible 1 title "foo"'
await title_is "$main" "draw.vpat •" || fail "moving the editor: no mark in the patcher's title"
xdotool windowfocus --sync "$editor" key ctrl+w
expect "Ctrl+W closes the editor" 'window t' "t.window: none"
xdotool windowfocus --sync "$main" key ctrl+s
await title_is "$main" "draw.vpat" || fail "Ctrl+S after the move: the title keeps its mark"
grep -q '"editor_rect": \[80' "$work/draw.vpat" && echo "ok: the moved editor's rectangle is in the file" || fail "the file has not the editor's new rectangle"

# [ Closing a changed patcher asks first: Cancel keeps it and its changes ]
# Index 1 under x 26, value 100 at y 28 of the view (y 100 of the window).
xdotool mousemove --window "$main" 26 100 click 1
expect "a change after saving" 'send t 1' "t.0: 100"
await title_is "$main" "draw.vpat •" || fail "the change after saving is not marked"
"$wmclose" "$main"
await question_up "$main" || fail "closing a changed patcher did not ask"
xdotool windowfocus --sync "$main" key Escape
await question_gone "$main" || fail "Escape leaves the question up"
check "Cancel keeps the patcher" "$(xdotool getwindowname "$main" 2>/dev/null)" "draw.vpat •"

# [ A module's file prompt asks without waiting, in the window of what asked ]
# The editor's Import... asks in the editor; standard input goes on at once.
printf '5\n6\n7\n' >"$work/three.txt"
printf '1\n2\n3\n4\n' >"$work/four.txt"
echo "send t open" >&5
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
echo "menu t import" >&5
await prompt_up || fail "Import...: no prompt in the editor"
check "standard input answers while Import... asks" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"
xdotool windowfocus --sync "$editor"
xdotool type --delay 20 three.txt
xdotool key Return
expect "Import...: the chosen file's values" 'attr t size' "t.size: 3"
expect "Import...: its first value" 'send t 0' "t.0: 5"

# [ Import... of a file whose rows have several fields asks in the editor which to take ]
# pandas' series with its index: "1: 0", "2: 3.5", then Cancel; Return takes the values (2).
printf ',0\n0,3.5\n1,-7\n2,12\n' >"$work/series.csv"
import_series() {
  echo "menu t import" >&5
  await prompt_up || fail "Import... $1: no prompt"
  xdotool windowfocus --sync "$editor"
  xdotool type --delay 20 series.csv
  xdotool key Return
  await question_up "$editor" || fail "Import... $1: no column question"
}
import_series "by key"
import -window "$editor" "$work/column_question.png"
check "standard input answers while the column is asked for" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"
xdotool windowfocus --sync "$editor" key 1
await question_gone "$editor" || fail "the key 1 leaves the column question up"
expect "Import...: column 1 by its key" 'send t 2' "t.0: 2"
import_series "by Return"
xdotool windowfocus --sync "$editor" key Return
expect "Import...: Return takes the preselected column" 'send t 1' "t.0: -7"
echo "menu t undo" >&5
expect "one import is one undo step: column 1 back" 'send t 1' "t.0: 1"
import_series "cancelled"
xdotool windowfocus --sync "$editor" key Escape
await question_gone "$editor" || fail "Escape leaves the column question up"
expect "a cancelled column question imports nothing" 'send t 1' "t.0: 1"
# The editor closed while it asks: the question goes with it, and the answer is never sent.
import_series "then closed"
echo "window t close" >&5
expect "the editor closed while asking" 'window t' "t.window: none"
check "and the run goes on" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"
expect "nothing imported into the table" 'attr t size' "t.size: 3"
echo "send t open" >&5
editor=$(timeout 10 xdotool search --sync --onlyvisible --name '^foo$' | head -1)
xdotool windowfocus --sync "$editor" key ctrl+w
expect "the editor closed" 'window t' "t.window: none"
# import with no name asks in the patcher window of its box.
main_prompt_up() { [ "$(import -window "$main" -crop 1x1+2+52 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}')" = "#808080" ]; }
echo "send t import" >&5
await main_prompt_up || fail "import: no prompt in the patcher window"
check "standard input answers while import asks" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 four.txt
xdotool key Return
expect "import: the chosen file's values" 'attr t size' "t.size: 4"
# The box freed while its prompt is open: the prompt goes, and nothing is called back.
echo "send t import" >&5
await main_prompt_up || fail "import again: no prompt"
echo "delete t" >&5
main_prompt_gone() { ! main_prompt_up; }
await main_prompt_gone && echo "ok: the prompt of a freed box goes" || fail "the prompt of a freed box stays up"
check "and the run goes on" "$(ask 'time' 'time:' | cut -d' ' -f1)" "time:"

# [ close leaves no empty window behind: the patcher it makes shows once a box is put in it ]
echo "close" >&5
ask 'time' 'time:' >/dev/null
await sh -c '[ -z "$(xdotool search --onlyvisible --name "^Untitled")" ]' || fail "close left a window behind"
echo "new n table bar" >&5
# A box made is a change: the title says so.
fresh=$(timeout 10 xdotool search --sync --onlyvisible --name '^Untitled' | head -1)
[ -n "$fresh" ] || fail "a box put in the patcher that close made opens no window"
check "a changed patcher's title" "$(xdotool getwindowname "$fresh")" "Untitled •"

# [ Closing the last window asks first, the patcher having changes: Don't Save ends the run ]
"$wmclose" "$fresh"
await question_up "$fresh" || fail "closing the last window, changed, did not ask"
xdotool windowfocus --sync "$fresh" key d
await sh -c "! kill -0 $vpid 2>/dev/null" || fail "vorn still runs after its last window closed"
wait "$vpid"; status=$?
vpid=""
check "exit status" "$status" "0"

# [ Reopened, the saved patcher shows the drawing as it was saved, not the change after ]
check "reopened" "$(cd "$work" && printf 'open draw.vpat\nwatch t\nsend t 0\nsend t 1\n' | "$vorn" | tr '\n' ' ')" "t.0: 112 t.0: 96 "
if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "window tests passed"
exit $((fails > 0))
