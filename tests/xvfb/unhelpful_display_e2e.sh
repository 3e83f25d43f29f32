#!/bin/sh
# The program and its message box on displays that do not help them. Each
# case runs on a private X server of its own, without a window manager (the
# one run_under_xvfb.sh starts is not used):
#   no GLX    a server without the GLX extension: the program ends with exit
#             code 1 and one line on stderr that names what is missing;
#             twenty runs (the end races with the program's other threads);
#   grabbed   another client holds the keyboard for 3 s while a box opens:
#             the box takes the keyboard once it is free and answers "n".
#   no Composite  a server that keeps no pixels of a covered window: while
#             the picture is paused, a window laid over the program's and
#             taken away leaves the picture of the moment the pause began,
#             at the " Z=" prompt and during the animation.
# Needs: XDRIVER, WAVE_WINDING, MESSAGE_BOX_DEMO, HEADLESS_PAGE; XVFB
# (default Xvfb).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${MESSAGE_BOX_DEMO:?}" "${HEADLESS_PAGE:?}"
no_glx_runs=20
work=$(mktemp -d "${TMPDIR:-/tmp}/unhelpful_display_e2e.XXXXXX") || exit 1
demo=
grabber=
stop_helpers() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null
    [ -n "$grabber" ] && kill "$grabber" 2>/dev/null
}
. "$(dirname "$0")/lib.sh"
own_x_servers stop_helpers TERM

# 1. No GLX.
start_x_server --no-wm -extension GLX
run=1
while [ "$run" -le "$no_glx_runs" ]; do
    timeout 20 "$WAVE_WINDING" >/dev/null 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "no GLX, run $run: exit code $status; stderr: $(head -c 300 "$work/err")"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "GLX" "$work/err" ||
        fail "no GLX, run $run: stderr is not one line naming GLX: $(head -c 300 "$work/err" | tr '\n' '|')"
    run=$((run + 1))
done
echo "unhelpful display: no GLX, $no_glx_runs runs ended with 1 and \"$(cat "$work/err")\""
stop_server

# 2. The keyboard held by another client while the box opens.
start_x_server --no-wm
"$XDRIVER" grab-keyboard 3000 >"$work/grab" &
grabber=$!
tries=0
until grep -q grabbed "$work/grab" 2>/dev/null; do
    kill -0 "$grabber" 2>/dev/null || fail "xdriver grab-keyboard ended early"
    tries=$((tries + 1))
    [ "$tries" -le 500 ] || fail "xdriver did not hold the keyboard within 5 s"
    sleep 0.01
done
"$MESSAGE_BOX_DEMO" "yesno:Unhandled Error #9" >"$work/answers" 2>"$work/err" &
demo=$!
wait "$grabber" || fail "xdriver grab-keyboard failed"
grabber=
"$XDRIVER" find-window --title "Unhandled Error #9" --focused --timeout-ms 5000 >/dev/null ||
    fail "the box did not take the keyboard after the other client let it go"
"$XDRIVER" key n || fail "xdriver key n"
tries=0
while kill -0 "$demo" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 500 ] || fail "the box did not answer \"n\" within 5 s"
    sleep 0.01
done
wait "$demo" || fail "message_box_demo exit code $?"
demo=
[ "$(cat "$work/answers")" = no ] || fail "the box answered \"$(cat "$work/answers")\", not no"
echo "unhelpful display: the box took the keyboard after a 3 s grab and answered no"
stop_server

# 3. No Composite. Without a window manager the window is placed where the
#    screenshots can take it whole.
start_x_server --no-wm -extension Composite
"$WAVE_WINDING" >/dev/null 2>"$work/err" &
demo=$!
win=$("$XDRIVER" find-window --title "SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING" --timeout-ms 5000) ||
    fail "no Composite: no program window"
"$XDRIVER" place "$win" 100 100 && "$XDRIVER" focus "$win" || fail "no Composite: xdriver place, focus"
"$XDRIVER" wait-size "$win" 640 350 --timeout-ms 3000 || fail "no Composite: the window is not 640 x 350"
# Pause, a cover for 200 ms, and 300 ms later the paused picture again;
# Escape ends the pause. $1 names the moment.
paused_picture_kept() {
    "$XDRIVER" key Pause || fail "xdriver key Pause"
    sleep 0.3
    "$XDRIVER" screenshot "$win" "$work/paused.png" || fail "no Composite, $1: screenshot"
    "$XDRIVER" cover "$win" 200 || fail "xdriver cover"
    sleep 0.3
    "$XDRIVER" screenshot "$win" "$work/shot.png" || fail "no Composite, $1: screenshot"
    "$HEADLESS_PAGE" compare "$work/paused.png" "$work/shot.png" 2>"$work/compare" ||
        fail "no Composite, $1: the window lost the paused picture to a window over it: $(head -n 3 "$work/compare" | tr '\n' ' ')"
    "$XDRIVER" key Escape || fail "xdriver key Escape"
}
sleep 0.5
for run in 1 2 3; do paused_picture_kept "at the prompt, run $run"; done
"$XDRIVER" key 2 4 Return 4 Return || fail "xdriver key"
sleep 1.5
for run in 1 2 3; do
    paused_picture_kept "in the animation, run $run"
    sleep 0.4
done
kill "$demo" 2>/dev/null
wait "$demo" 2>/dev/null
demo=
echo "unhelpful display: no Composite, the paused picture came back after a window over it, 6 times"
echo "unhelpful display: all passed"
