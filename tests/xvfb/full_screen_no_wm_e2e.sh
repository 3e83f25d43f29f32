#!/bin/sh
# Full screen on an X server without a window manager (the one of
# run_under_xvfb.sh is not used): the window placed at (200,100); Alt+Enter
# covers the whole screen from (0,0); four more presses bring the window
# back at 640 x 350 where it stood. The close ends the program with exit
# code 0. Needs: XDRIVER, WAVE_WINDING; XVFB (default Xvfb).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}"
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
work=$(mktemp -d "${TMPDIR:-/tmp}/full_screen_no_wm_e2e.XXXXXX") || exit 1
runner=
. "$(dirname "$0")/lib.sh"
own_x_servers stop_program TERM

# Polls the window's place and size until they are "$1" (X Y W H), for at
# most 3 s; $2 names the moment.
wait_geometry() {
    tries=0
    until [ "$("$XDRIVER" geometry "$win")" = "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 60 ] || fail "$2: the window is at $("$XDRIVER" geometry "$win") (X Y W H), not $1"
        sleep 0.05
    done
}

start_x_server --no-wm
(
    "$WAVE_WINDING" >"$work/out" 2>"$work/err" &
    echo $! >"$work/pid"
    wait $!
    echo $? >"$work/status"
) &
runner=$!
win=$("$XDRIVER" find-window --title "$title" --timeout-ms 5000) || fail "no program window"
"$XDRIVER" place "$win" 200 100 && "$XDRIVER" focus "$win" || fail "xdriver place, focus"
wait_geometry "200 100 640 350" "placed"
"$XDRIVER" key alt+Return || fail "xdriver key alt+Return"
wait_geometry "0 0 1280 1024" "full screen"
"$XDRIVER" key --delay-ms 300 alt+Return alt+Return alt+Return alt+Return || fail "xdriver key alt+Return"
wait_geometry "200 100 640 350" "back in the window"
echo "full screen without a window manager: (0,0) at 1280 x 1024, and back at (200,100)"
"$XDRIVER" close "$win" || fail "xdriver close"
ended_within "$end_wait_ms" || fail "no end within $end_wait_ms ms of the close"
runner=
[ "$(cat "$work/status")" = 0 ] || fail "the close ended the program with exit code $(cat "$work/status")"
[ -s "$work/err" ] && fail "the program wrote on stderr: $(head -c 300 "$work/err")"
echo "full screen without a window manager: all passed"
