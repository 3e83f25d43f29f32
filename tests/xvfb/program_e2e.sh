#!/bin/sh
# The whole program as the user meets it, against the same run made headless
# on the virtual clock (tools/headless_page):
#   1. 24 Enter 4 Enter: the fixed frame on screen pixel for pixel, taken
#      within the first step's one-second wait (a step draws after its wait);
#   2. twelve "+" keys speed the animation up; the finished drawing on screen
#      pixel for pixel, with no prompt until a key comes; one key: the page
#      with "Press any key to continue" on row 25, pixel for pixel; one more
#      key: exit code 0;
#   3. a second run closed by the window manager in the middle of the
#      animation: exit code 0, and the closing prompt never shows.
# The times from the key or the close request (once xdriver has sent it)
# to the end are printed; the test asserts only that the program ends.
# Needs: XDRIVER, WAVE_WINDING, DISPLAY (run_under_xvfb.sh); HEADLESS_PAGE,
# or the tool beside xdriver in the build.
set -u
: "${XDRIVER:?}" "${WAVE_WINDING:?}" "${DISPLAY:?}"
if [ -z "${HEADLESS_PAGE:-}" ]; then
    HEADLESS_PAGE=$(dirname "$XDRIVER")/../headless_page/headless_page
fi
[ -x "$HEADLESS_PAGE" ] || { echo "FAIL: no headless_page at $HEADLESS_PAGE" >&2; exit 1; }
title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
. "$(dirname "$0")/lib.sh"
program_test_work program_e2e
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/err "$work"/compare; do [ -s "$f" ] && sed "s|^|    $(basename "$f"): |" "$f" >&2; done
    if [ -s "$work/shot.png" ]; then
        kept=${TEST_OUTPUT:-${TMPDIR:-/tmp}}/program_e2e-ACTUAL.png
        mkdir -p "$(dirname "$kept")" && cp "$work/shot.png" "$kept" 2>/dev/null && echo "    the last picture on screen: $kept" >&2
    fi
    exit 1
}

shot() { "$XDRIVER" screenshot "$win" "$work/shot.png" 2>"$work/compare"; }
# The last screenshot against a headless page (optionally only some rows).
shows() { "$HEADLESS_PAGE" compare "$@" "$work/shot.png" 2>"$work/compare"; }

# Polls screenshots until one shows page $1 exactly, for at most $2 ms.
# $3 stops the polling early: a deadline in ms on the now_ms clock.
shows_within() {
    deadline=$(($(now_ms) + $2))
    while :; do
        shot && shows "$1" && return 0
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# The headless pages of the same keys: 24 slots, 4 poles, twelve "+".
for moment in fixed drawn final; do
    "$HEADLESS_PAGE" --keys '24\r4\r' --plus 12 --stop-at "$moment" "$work/$moment.png" ||
        fail "headless_page --stop-at $moment"
done
"$HEADLESS_PAGE" compare --rows 336 349 "$work/drawn.png" "$work/final.png" 2>/dev/null &&
    fail "the headless pages show no prompt on row 25"

# 1. The fixed frame, within the first step's wait: the step draws one
#    second after the Enter that ends the input.
start_program
"$XDRIVER" key 2 4 Return 4 Return || fail "xdriver key"
typed=$(now_ms)
shows_within "$work/fixed.png" 1000 ||
    fail "the fixed frame was not on screen within $(($(now_ms) - typed)) ms of the Enter (the first step draws after one second)"

# 2. Twelve "+": the steps take 1/2, 1/4, ... 1/4096 s; the queue keeps the
#    keys, one step takes one. Then the finished drawing, without the prompt.
"$XDRIVER" key --delay-ms 40 plus plus plus plus plus plus KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add ||
    fail "xdriver key plus"
shows_within "$work/drawn.png" 10000 || fail "the finished drawing was not on screen within 10 s of the \"+\" keys"
sleep 0.3
shot && shows "$work/drawn.png" || fail "the drawing changed without a key (the prompt came too early?)"
[ ! -s "$work/status" ] || fail "the program ended before its last keys"

#    One key: the closing prompt on row 25 (checked first, as a clear
#    message), then the whole page pixel for pixel.
"$XDRIVER" key space || fail "xdriver key space"
tries=0
until shot && shows --rows 336 349 "$work/final.png"; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || fail "\"Press any key to continue\" did not come on row 25 within a second of the key"
    sleep 0.02
done
shows "$work/final.png" || fail "the closing page differs from the headless one"
[ ! -s "$work/status" ] || fail "the program ended before the key after the prompt"

#    One more key: exit code 0.
"$XDRIVER" key a || fail "xdriver key a"
pressed=$(now_ms)
ended_within "$end_wait_ms" || fail "the program still runs $end_wait_ms ms after the key after the prompt"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") after the last key"
echo "program e2e: last key to exit $(($(cat "$work/end") - pressed)) ms"

# 3. Closed in the middle of the animation: exit code 0, no prompt.
start_program
"$XDRIVER" key 2 4 Return 4 Return || fail "xdriver key (second run)"
# Four "+" with the first taken by step 2: steps 2 to 5 are done 2 s after
# the Enter; the animation is far from its end.
"$XDRIVER" key --delay-ms 40 plus plus plus plus || fail "xdriver key plus (second run)"
sleep 2
shot || fail "screenshot (second run)"
shows "$work/fixed.png" && fail "the animation did not start within 2 s"
shows "$work/drawn.png" && fail "the animation ended within 2 s (the \"+\" keys went astray?)"
"$XDRIVER" close "$win" || fail "xdriver close"
sent=$(now_ms)
# Screenshots until the window is gone (at most ten): none may show the
# prompt.
shots=0
while [ ! -s "$work/status" ] && [ "$shots" -lt 10 ]; do
    if shot && shows --rows 336 349 "$work/final.png"; then fail "the closing prompt came after the close request"; fi
    shots=$((shots + 1))
done
ended_within "$end_wait_ms" || fail "the program still runs $end_wait_ms ms after the close request"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") after the close request"
echo "program e2e: close request to exit $(($(cat "$work/end") - sent)) ms after xdriver returned"

echo "program e2e: all passed"
