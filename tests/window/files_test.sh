#!/usr/bin/env bash
# files_test.sh VORN: files and windows in vorn --window under an Xvfb of its own: a file
# dropped on a patcher's view and on the editor's view imports into the table (each drop
# queued as the desktop's drop event, with the pointer over the view), a patcher file dropped
# opens, and Tab completes file and folder names in the editor's Save As prompt. Exits 77
# (skipped) only when Xvfb cannot start.
set -u
vorn=$(realpath "$1")
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "file tests skipped: $tool is not installed"; exit 77; }
done
label="file tests"
. "$(dirname "$0")/harness.sh"

printf '10\n20\n30\n' >"$work/three.txt"
printf 'value\n1\n2\n3\n4\n5\n' >"$work/five.txt"
cat >"$work/other.vpat" <<'VPAT'
{"patcher": {"rect": [500, 40, 300, 200], "boxes": [{"box": {"id": "obj-1", "varname": "fromdrop", "text": "table fromdrop @size 7", "vornclass": "table", "patching_rect": [20, 20, 100, 22]}}], "lines": []}}
VPAT
mkdir "$work/subdir"
echo "table 1 2 ;" >"$work/savedhere.txt"
start_vorn --window

# dropped WHAT BOX FILE SAYS LENGTH: FILE dropped on BOX; the console says SAYS, the table
# has LENGTH values after.
dropped() {
  check "$1: the console" "$(ask "drop $2 $3" "post $2:")" "$4"
  expect "$1: the table" 'send v length' "v.0: $5"
}
# The window titled as the pattern says, once it shows.
window_titled() { timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -1; }

# [ A file dropped on a patcher's view ]
echo "new v grafel @name dropt @size 4 @patching_rect 20 20 200 100" >&5
echo "watch v" >&5
[ -n "$(window_titled '^Untitled')" ] || { fail "no window for the patcher"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null
dropped "on the patcher's view" v three.txt "post v: three.txt: 3 values imported into dropt" 3
expect "its values" 'send v 2' "v.0: 30"

# [ A file dropped on the editor's view: the same table ]
echo "new t table dropt" >&5
echo "dblclick t" >&5
editor=$(window_titled '^dropt$')
[ -n "$editor" ] || { fail "the table's editor did not open"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null
dropped "on the editor's view" t.view five.txt "post t.view: five.txt: 5 values imported into dropt" 5

# [ A patcher file dropped opens in a window of its own ]
check "the patcher file opens" "$(ask 'drop v other.vpat' 'post:')" "post: $work/other.vpat: opened"
[ -n "$(window_titled '^other.vpat$')" ] || fail "the dropped patcher has no window"
expect "its box" 'attr fromdrop size' "fromdrop.size: 7"

# [ Tab in the editor's Save As prompt completes a file name, and a folder's ]
# The prompt's lower edge is a grey line 30 pixels under the menu bar, left of the view.
prompt_up() { [ "$(import -window "$editor" -crop 1x1+2+52 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}')" = "#808080" ]; }
prompt_gone() { ! prompt_up; }
xdotool windowfocus --sync "$editor" key ctrl+shift+s
await prompt_up || fail "Save As: no prompt in the editor"
xdotool type --delay 20 saved
xdotool key Tab Return
await prompt_gone || fail "Save As: the prompt stays"
await sh -c "head -c 20 '$work/savedhere.txt' | grep -q 'table 1 2 3 4 5'" ||
  fail "Tab did not complete savedhere.txt: $(head -c 20 "$work/savedhere.txt")"
xdotool windowfocus --sync "$editor" key ctrl+shift+s
await prompt_up || fail "Save As again: no prompt in the editor"
xdotool type --delay 20 subd
xdotool key Tab
xdotool type --delay 20 inside.txt
xdotool key Return
await test -s "$work/subdir/inside.txt" || fail "Tab did not complete the folder subdir/"

echo "quit" >&5
await sh -c "! kill -0 $vpid 2>/dev/null" || fail "vorn still runs after quit"
if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "file tests passed"
exit $((fails > 0))
