#!/bin/sh
# The error box unmapped and mapped again and again by another program (as
# a window manager minimises and restores it), for 3 s with gaps of 0-30 ms:
# the box's keyboard grab and focus may then meet a box that is not
# viewable, which the server refuses. That is harmless: the program still
# runs, the box is there with the focus, and its key "n" (No) ends the
# program with exit code 0 and nothing on stderr.
# Needs: XDRIVER, WAVE_WINDING, DISPLAY (run_under_xvfb.sh).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${DISPLAY:?}"
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
box_title="Unhandled Error #9"
. "$(dirname "$0")/lib.sh"
program_test_work box_flap_e2e

start_program
# 600 slots overrun the tables: the box opens.
"$XDRIVER" type "600
2
" || fail "xdriver type"
box=$("$XDRIVER" find-window --title "$box_title" --timeout-ms 5000) || fail "no box \"$box_title\""
"$XDRIVER" flap "$box" 3000 || fail "xdriver flap"
[ -s "$work/status" ] && fail "the flapping box ended the program with exit code $(cat "$work/status")"
"$XDRIVER" find-window --title "$box_title" --focused --timeout-ms 3000 >/dev/null ||
    fail "the box is not back with the focus after the flapping"
"$XDRIVER" key n || fail "xdriver key n"
ended_within "$end_wait_ms" || fail "no end within $end_wait_ms ms of the box's \"n\""
status=$(cat "$work/status")
[ "$status" = 0 ] || fail "the box's \"n\" ended the program with exit code $status"
[ -s "$work/err" ] && fail "the program wrote on stderr"
echo "flapping box: the box came back, \"n\" ended the program with exit code 0"
