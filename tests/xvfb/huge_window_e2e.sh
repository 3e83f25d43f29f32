#!/bin/sh
# A window made huge by another program, at the " Z=" prompt: resized to
# 1 x 32767 (the aspect rule's answer, about 60000 x 32767, is far beyond
# the screen). 3 s later the program runs, its window is back within the
# 1280 x 1024 screen, it has written nothing on stderr, and the close box
# ends it with exit code 0.
# Needs: XDRIVER, WAVE_WINDING, DISPLAY (run_under_xvfb.sh).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${DISPLAY:?}"
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
. "$(dirname "$0")/lib.sh"
program_test_work huge_window_e2e

start_program
"$XDRIVER" resize "$win" 1 32767 || fail "xdriver resize 1 32767"
sleep 3
[ -s "$work/status" ] && fail "the window made 1 x 32767 ended the program with exit code $(cat "$work/status")"
size=$("$XDRIVER" size "$win") || fail "no size of the window"
width=${size% *}
height=${size#* }
[ "$width" -le 1280 ] && [ "$height" -le 1024 ] || fail "the window is $width x $height, beyond the 1280 x 1024 screen"
[ -s "$work/err" ] && fail "the program wrote on stderr"
echo "huge window: still running 3 s after 1 x 32767, at $width x $height"
close_ends_cleanly
echo "huge window: all passed"
