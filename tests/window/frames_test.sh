#!/usr/bin/env bash
# frames_test.sh VORN EXAMPLES: under window managers that frame windows (openbox, icewm, each
# in turn on an Xvfb of its own), a patcher window and its editor, moved by the user, saved and
# reopened five times, stand each time where they stood: the frame is not added on every
# round. Exits 77 (skipped) only when Xvfb or neither window manager can start.
set -u
vorn=$(realpath "$1") examples=$(realpath "$2")
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "frame tests skipped: $tool is not installed"; exit 77; }
done
label="frame tests"
. "$(dirname "$0")/harness.sh"

# The window itself on the screen, not its frame (xdotool adds the window's place in the frame
# once more).
position() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x "," y }'
}
position_is() { [ "$(position "$1")" = "$2" ]; }
find_window() { timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -1; }

stop_vorn() {
  echo "quit" >&5
  await sh -c "! kill -0 $vpid 2>/dev/null" || fail "$1: vorn does not quit"
  wait "$vpid" 2>/dev/null
  vpid=""
  exec 5>&-
}

ran=0
for wm in openbox icewm; do
  command -v "$wm" >/dev/null || { echo "skipped under $wm: not installed"; continue; }
  case $wm in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    icewm) icewm >"$work/wm.log" 2>&1 & ;;
  esac
  wmpid=$!
  # Ready once it has framed a window: the frame's extents are on it.
  await sh -c 'xdotool get_num_desktops >/dev/null 2>&1' || { echo "skipped under $wm: it cannot start"; kill "$wmpid"; continue; }
  sleep 0.5
  ran=1
  cp "$examples/draw.vpat" "$work/draw.vpat"

  # [ Round 0: the user moves both windows; the patcher is saved with them where they are ]
  start_vorn --window draw.vpat
  main=$(find_window '^draw.vpat$')
  [ -n "$main" ] || { fail "$wm: no window for draw.vpat"; cat "$work/err"; kill "$wmpid"; continue; }
  ask 'time' 'time:' >/dev/null
  echo "send t open" >&5
  editor=$(find_window '^foo$')
  [ -n "$editor" ] || { fail "$wm: no editor"; cat "$work/err"; kill "$wmpid"; continue; }
  # draw.vpat's rect puts its window at 100, 100: the window itself, its frame around it.
  await position_is "$main" "100,100" || fail "$wm: the patcher window opens at $(position "$main"), not 100,100"
  echo "window t move 620 340" >&5
  await position_is "$editor" "620,340" || fail "$wm: window t move: the editor at $(position "$editor")"
  xdotool windowmove "$main" 150 130
  sleep 1  # the manager's answer, in its own time
  want_main=$(position "$main") want_editor=$(position "$editor")
  echo "save draw.vpat" >&5
  ask 'time' 'time:' >/dev/null
  stop_vorn "$wm, round 0"
  before=$fails

  # [ Rounds 1 to 5: reopened and saved, each window stands where it stood ]
  for round in 1 2 3 4 5; do
    start_vorn --window draw.vpat
    main=$(find_window '^draw.vpat$')
    echo "send t open" >&5
    editor=$(find_window '^foo$')
    if [ -z "$main" ] || [ -z "$editor" ]; then fail "$wm, round $round: no windows"; break; fi
    await position_is "$main" "$want_main" ||
      fail "$wm, round $round: the patcher window at $(position "$main"), not $want_main"
    await position_is "$editor" "$want_editor" ||
      fail "$wm, round $round: the editor at $(position "$editor"), not $want_editor"
    echo "save draw.vpat" >&5
    ask 'time' 'time:' >/dev/null
    stop_vorn "$wm, round $round"
  done
  [ "$fails" -eq "$before" ] &&
    echo "ok: $wm: over five rounds the patcher window stood at $want_main, the editor at $want_editor"
  kill "$wmpid"; wait "$wmpid" 2>/dev/null
done
[ "$ran" -eq 1 ] || { echo "$label skipped: no window manager could start"; exit 77; }

if [ -s "$work/err" ]; then fail "standard error:"; cat "$work/err"; fi
[ "$fails" -eq 0 ] && echo "$label passed"
exit $((fails > 0))
