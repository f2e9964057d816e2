#!/usr/bin/env bash
# clipboard_test.sh VORN: large texts through the system clipboard of vorn --window, under an
# Xvfb of its own, with xclip as the other program: an 18 MB copy from the editor pastes whole
# elsewhere, and a 20 MB text from elsewhere pastes whole into the editor. Texts that large
# travel only in pieces (the incremental transfer of selections). Exits 77 (skipped) only when
# Xvfb cannot start.
set -u
vorn=$(realpath "$1")
for tool in Xvfb xclip; do
  command -v "$tool" >/dev/null || { echo "clipboard tests skipped: $tool is not installed"; exit 77; }
done
label="clipboard tests"
. "$(dirname "$0")/harness.sh"

start_vorn --window

# [ An 18 MB copy: 2,300,000 values of 8 characters each, with their separators ]
echo "new t table big @size 2300000" >&5
echo "watch t" >&5
echo "send t const 1234567" >&5
echo "dblclick t" >&5
echo "menu t selectall" >&5
echo "menu t copy" >&5
ask 'time' 'time:' >/dev/null
xclip -o -selection clipboard >"$work/got.txt" 2>"$work/xclip.err"
check "copy: the whole text" "$(wc -c <"$work/got.txt")" "18400000"
check "copy: every value" "$(tr -s ' \n' '\n\n' <"$work/got.txt" | sort | uniq -c | awk '{print $1, $2}')" "2300000 1234567"

# [ A 20 MB paste: 2,500,001 numbers another program put on the clipboard ]
seq 1000000 3500000 >"$work/in.txt"
clip_in "$work/in.txt"
echo "menu t selectall" >&5
echo "menu t paste" >&5
expect "paste: the table's size" 'send t length' "t.0: 2500001"
expect "paste: the first value" 'send t 0' "t.0: 1000000"
expect "paste: the last value" 'send t 2500000' "t.0: 3500000"

echo "quit" >&5
await sh -c "! kill -0 $vpid 2>/dev/null" || fail "vorn still runs after quit"
if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "clipboard tests passed"
exit $((fails > 0))
