#!/bin/sh
# The program on a display that does not help it: an X server without the
# Composite extension, which keeps no pixels of a covered window, on a
# private X server of its own without a window manager (the one
# run_under_xvfb.sh starts is not used; without a window manager the window
# is placed where the screenshots can take it whole). While the picture is
# paused, a window laid over the program's and taken away leaves the
# picture of the moment the pause began, at the " Z=" prompt and during the
# animation.
# Needs: XDRIVER, WAVE_WINDING, HEADLESS_PAGE; XVFB (default Xvfb).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${HEADLESS_PAGE:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/unhelpful_display_no_composite_e2e.XXXXXX") || exit 1
demo=
stop_helpers() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null
}
. "$(dirname "$0")/lib.sh"
own_x_servers stop_helpers TERM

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
