#!/bin/sh
# The program when its X server goes away (killed, crashed, the session
# gone): it must end on its own, with exit code 1 and one line on stderr,
# whatever it was doing and however many of its connections see the loss at
# the same moment. The time from the kill to the end is printed; the test
# asserts only that the program ends. Each case runs on a fresh X server of
# its own (Xvfb with evilwm, as in run_under_xvfb.sh; the one that script
# starts is not used), killed with SIGKILL:
#   input      at the " Z=" prompt, only the window's connections open;
#   animation  24 Enter 4 Enter, the first steps on screen;
#   box        501 Enter 4 Enter: the "Unhandled Error #9" box open on its
#              own connection on the program thread, while the main thread
#              reads the window's; ten runs in a row (the threads race for
#              the end of the process), every second one with the server
#              ended by SIGTERM: it closes the connections itself, and the
#              box's next request may write to a closed socket.
# Needs: XDRIVER, WAVE_WINDING; HEADLESS_PAGE, or the tool beside xdriver in
# the build; XVFB and EVILWM (default Xvfb and evilwm).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}"
if [ -z "${HEADLESS_PAGE:-}" ]; then
    HEADLESS_PAGE=$(dirname "$XDRIVER")/../headless_page/headless_page
fi
[ -x "$HEADLESS_PAGE" ] || { echo "FAIL: no headless_page at $HEADLESS_PAGE" >&2; exit 1; }
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
expected_line="$(basename "$WAVE_WINDING"): the connection to the X display was lost"
box_runs=10
work=$(mktemp -d "${TMPDIR:-/tmp}/x_server_loss_e2e.XXXXXX") || exit 1
runner=

stop_program() {
    if [ -n "$runner" ]; then
        [ -s "$work/pid" ] && kill -KILL "$(cat "$work/pid")" 2>/dev/null
        wait "$runner" 2>/dev/null
    fi
    runner=
}
. "$(dirname "$0")/lib.sh"
own_x_servers stop_program KILL

# Kills the X server (with signal $1, default KILL) and checks how the
# program ends; the time from the kill to the end goes to $took. Returns
# with a message in $problem (empty when all is well); a program that still
# runs is killed.
kill_server_and_check() {
    problem=
    killed=$(now_ms)
    kill -"${1:-KILL}" "$xvfb_pid"
    if ! ended_within "$end_wait_ms"; then
        problem="still running $end_wait_ms ms after the X server was killed"
        stop_program
        stop_server
        return
    fi
    took=$(($(cat "$work/end") - killed))
    status=$(cat "$work/status")
    printf '%s\n' "$expected_line" | cmp -s - "$work/err" ||
        problem="stderr is not the one line \"$expected_line\": $(sed -n '1,5s/^/|/p' "$work/err" | tr '\n' ' ')"
    [ "$status" = 1 ] || problem="exit code $status${problem:+; $problem}"
    # The window manager loses the server too; whether it has ended by now
    # does not matter to the program.
    stop_server
}

# Every case runs to its end; the problems are reported together.
failures=
note() {
    if [ -n "$problem" ]; then
        failures="$failures
    $1: $problem"
    else
        echo "x server loss: $2, ended with 1 in $took ms"
    fi
}

# The screen of the first animation step, from a headless run.
"$HEADLESS_PAGE" --keys '24\r4\r' --stop-at fixed "$work/fixed.png" || fail "headless_page --stop-at fixed"

# 1. At the " Z=" prompt.
start_x_server
start_program input
kill_server_and_check
note input "at the prompt"

# 2. In the animation, once the fixed frame is on screen and the first step
#    has drawn (one second later).
start_x_server
start_program animation
"$XDRIVER" key 2 4 Return 4 Return || fail "animation: xdriver key"
tries=0
until "$XDRIVER" screenshot "$win" "$work/shot.png" 2>/dev/null &&
    "$HEADLESS_PAGE" compare "$work/fixed.png" "$work/shot.png" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "animation: the fixed frame did not come on screen"
    sleep 0.02
done
sleep 1.2
kill_server_and_check
note animation "in the animation"

# 3. With the error box open, again and again: every run must end.
run=1
while [ "$run" -le "$box_runs" ]; do
    start_x_server
    start_program "box run $run"
    "$XDRIVER" key 5 0 1 Return 4 Return || fail "box run $run: xdriver key"
    "$XDRIVER" find-window --title "Unhandled Error #9" --focused --timeout-ms 5000 >/dev/null ||
        fail "box run $run: no focused box \"Unhandled Error #9\""
    signal=KILL
    [ $((run % 2)) = 0 ] && signal=TERM
    kill_server_and_check "$signal"
    note "box run $run" "with the error box open (run $run, SIG$signal)"
    run=$((run + 1))
done
[ -z "$failures" ] || fail "the program did not end as it should:$failures"
echo "x server loss: all passed"
