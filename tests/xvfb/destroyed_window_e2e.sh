#!/bin/sh
# The program's window destroyed by another program, at the " Z=" prompt:
# the program ends on its own with exit code 1 (no crash) and the one line
# that says the window is gone.
# Needs: XDRIVER, WAVE_WINDING, DISPLAY (run_under_xvfb.sh).
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${DISPLAY:?}"
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
expected_line="$(basename "$WAVE_WINDING"): the window is gone: another program destroyed it"
. "$(dirname "$0")/lib.sh"
program_test_work destroyed_window_e2e

start_program
"$XDRIVER" destroy "$win" || fail "xdriver destroy"
ended_within "$end_wait_ms" || fail "still running $end_wait_ms ms after its window was destroyed"
status=$(cat "$work/status")
[ "$status" = 1 ] || fail "the destroyed window ended the program with exit code $status, not 1"
printf '%s\n' "$expected_line" | cmp -s - "$work/err" || fail "stderr is not the one line \"$expected_line\""
echo "destroyed window: exit code 1 and \"$expected_line\""
