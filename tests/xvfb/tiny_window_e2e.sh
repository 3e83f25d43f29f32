#!/bin/sh
# A window made tiny by the window system, at the " Z=" prompt: resized to
# 1 x 300 (where the aspect rule gives a height of 0 and the window asks for
# 1 instead), then to 640 x 1. The program is still running 2 s later and
# has written nothing on stderr; the close box ends it with exit code 0.
# Needs: XDRIVER, WAVE_WINDING, DISPLAY (run_under_xvfb.sh).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${DISPLAY:?}"
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
. "$(dirname "$0")/lib.sh"
program_test_work tiny_window_e2e

start_program
# Ended: fails, naming the size of window that ended the program.
ended_at() {
    [ -s "$work/status" ] && fail "the window made $1 ended the program with exit code $(cat "$work/status")"
}
for size in "1 300" "640 1"; do
    # shellcheck disable=SC2086
    "$XDRIVER" resize "$win" $size || { sleep 0.1; ended_at "$size"; fail "xdriver resize $size"; }
    sleep 0.5
    ended_at "$size"
done
sleep 2
ended_at "640 1"
[ -s "$work/err" ] && fail "the tiny window wrote on stderr"
echo "tiny window: still running 2 s after 1 x 300 and 640 x 1, at $("$XDRIVER" size "$win")"
close_ends_cleanly
echo "tiny window: all passed"
