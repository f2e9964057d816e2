#!/usr/bin/env bash
# placement_test.sh VORN EXAMPLES: where the table's editor opens from examples/draw.vpat, whose
# patcher window stands at 100, 100 (300 by 222 with its menu bar) and whose table box stands
# at its patching_rect under the menu bar. The editor (300 by 322) asks for the patcher's own
# place, over the box: on screens of three sizes, it opens right of the patcher window, else
# below it, else cascaded from it (124, 124) and then right of the box; never over the box.
# Each size runs on an Xvfb of its own with no window manager. Exits 77 (skipped) only when
# Xvfb cannot start.
set -u
if [ $# -eq 2 ]; then
  status=0
  #     screen          where the editor opens
  for case in "1280x1024x24 408. 100. right" "700x1024x24 100. 330. below" "700x600x24 BOX 124. cascaded"; do
    set -- "$1" "$2" $case
    bash "$0" "$1" "$2" "$3" "$4 $5" "$6"
    rc=$?
    [ "$rc" -eq 77 ] && exit 77
    [ "$rc" -eq 0 ] || status=1
  done
  exit $status
fi
vorn=$(realpath "$1") examples=$(realpath "$2") screen=$3 want=$4 how=$5
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "placement tests skipped: $tool is not installed"; exit 77; }
done
label="placement tests on $screen"
. "$(dirname "$0")/harness.sh"

cp "$examples/draw.vpat" "$work/"
start_vorn --window draw.vpat
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^draw.vpat$' | head -1)
[ -n "$main" ] || { fail "no window for draw.vpat"; cat "$work/err"; exit 1; }
ask 'time' 'time:' >/dev/null
echo "send t open" >&5
timeout 10 xdotool search --sync --onlyvisible --name '^foo$' >/dev/null || fail "no editor"
# The box on the screen: the window's place, the menu bar, then its patching_rect.
read -r _ bx by bw bh <<<"$(ask 'attr t patching_rect' 't.patching_rect:')"
bx=$((100 + ${bx%.})) by=$((100 + 22 + ${by%.})) bw=${bw%.} bh=${bh%.}
want=${want/BOX/$((bx + bw + 8)).}  # cascaded, then 8 pixels right of the box
got=$(ask 'window t' 't.window:')
check "${screen%x24}: the editor opens $how" "$got" "t.window: $want 300. 300. visible 1 title \"foo\""
# Never over the box: its rectangle and the editor's window (under the menu bar too) meet nowhere.
read -r _ x y w h _ <<<"$got"
x=${x%.} y=${y%.} w=${w%.} h=${h%.}
if [ "$x" -ge $((bx + bw)) ] || [ $((x + w)) -le "$bx" ] || [ "$y" -ge $((by + bh)) ] || [ $((y + h + 22)) -le "$by" ]; then
  echo "ok: ${screen%x24}: the editor is not over the box"
else
  fail "${screen%x24}: the editor at $x, $y covers the box"
fi
echo "quit" >&5
await sh -c "! kill -0 $vpid 2>/dev/null" || fail "vorn does not quit"
if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "$label passed"
exit $((fails > 0))
