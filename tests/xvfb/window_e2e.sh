#!/bin/sh
# The window as the user meets it: made at 640 x 400 and titled, it follows
# the page to 640 x 350 and shows it pixel for pixel; keys reach the key
# queue; a resize keeps the picture's aspect; Alt+Enter cycles through the
# full-screen states and back; the close box and Ctrl+Break end the process
# with exit code 0 (the time from the request, once xdriver has sent it, is
# printed); without a display it ends with exit code 1.
# Needs: XDRIVER, DISPLAY (run_under_xvfb.sh); WINDOW_DEMO, or the demo
# beside the test programs of the build.
set -u
: "${XDRIVER:?}" "${DISPLAY:?}"
if [ -z "${WINDOW_DEMO:-}" ]; then
    WINDOW_DEMO=$(dirname "$XDRIVER")/../../tests/window_demo
fi
[ -x "$WINDOW_DEMO" ] || { echo "FAIL: no window demo at $WINDOW_DEMO" >&2; exit 1; }
# Under ThreadSanitizer: no second of waiting at the end of the process
# (the close must end it at once), and no rasteriser threads of the software
# renderer, whose own locking the sanitizer cannot see.
export TSAN_OPTIONS="atexit_sleep_ms=0 ${TSAN_OPTIONS:-}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
work=$(mktemp -d "${TMPDIR:-/tmp}/window_e2e.XXXXXX") || exit 1
demo=
cleanup() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/out "$work"/err; do [ -s "$f" ] && sed "s|^|    $(basename "$f"): |" "$f" >&2; done
    exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Exact comparison of two PNG pictures, pixel by pixel (the project's own
# headless_page tool reads the PNGs that both the page dump and xdriver write).
HEADLESS_PAGE=${HEADLESS_PAGE:-$(dirname "$XDRIVER")/../headless_page/headless_page}
same_picture() { "$HEADLESS_PAGE" compare "$1" "$2"; }

# The window shows the page exactly, within two seconds (a frame turn is
# 32 ms, a redraw 16 ms; a slow build may need longer).
shows_page() {
    tries=0
    while :; do
        if "$XDRIVER" screenshot "$1" "$work/shot.png" 2>"$work/shot.err" &&
            same_picture "$work/shot.png" "$work/page.png" 2>"$work/compare"; then
            return 0
        fi
        tries=$((tries + 1))
        if [ "$tries" -ge 20 ]; then
            cat "$work/shot.err" "$work/compare" >&2
            kept=${TEST_OUTPUT:-${TMPDIR:-/tmp}}/window_e2e-ACTUAL.png
            mkdir -p "$(dirname "$kept")" && cp "$work/shot.png" "$kept" 2>/dev/null && echo "the picture on screen: $kept" >&2
            return 1
        fi
        sleep 0.1
    done
}

# Lines the demo printed after line $1.
printed_after() { tail -n +"$(($1 + 1))" "$work/out"; }
lines() { wc -l <"$work/out"; }

# Sends keys and waits until the demo has printed `expected` (one line per
# key read) or a second has passed.
keys_give() {
    expected=$1
    shift
    before=$(lines)
    "$XDRIVER" key "$@" || fail "xdriver key $*"
    want=$(printf '%s\n' "$expected" | grep -c .)
    tries=0
    while [ "$(printed_after "$before" | grep -c .)" -lt "$want" ] && [ "$tries" -lt 100 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
    sleep 0.1   # nothing more may come
    got=$(printed_after "$before")
    [ "$got" = "$expected" ] || fail "keys $*: expected [$expected], got [$got]"
}

wait_size() { "$XDRIVER" wait-size "$1" "$2" "$3" --timeout-ms 3000 || fail "$4: size $("$XDRIVER" size "$1"), not $2 x $3"; }

# 1. Start: the window at 640 x 400 under its title; then the page of mode 9
#    makes it 640 x 350, and the picture on screen is the page, exactly.
"$WINDOW_DEMO" "$work/page.png" 600 >"$work/out" 2>"$work/err" &
demo=$!
win=$("$XDRIVER" find-window --title "WINDOW DEMO" --timeout-ms 5000) || fail "no window titled WINDOW DEMO"
[ "$("$XDRIVER" size "$win")" = "640 400" ] || fail "start size $("$XDRIVER" size "$win"), not 640 x 400"
wait_size "$win" 640 350 "after mode 9"
tries=0
until grep -q '^ready$' "$work/out" || [ "$tries" -ge 300 ]; do sleep 0.01; tries=$((tries + 1)); done
grep -q '^ready$' "$work/out" || fail "the demo never got ready"
shows_page "$win" || fail "the window does not show the page"

# 2. Keys: keypad "+" and Shift+"=" both read "+", Backspace, Enter, an arrow
#    (NUL and its scan code); Pause swallows the key that ends it, Alt+Enter
#    and the lock keys queue nothing.
keys_give "$(printf 'key 43\nkey 43\nkey 8\nkey 13\nkey 0 72')" KP_Add shift+equal BackSpace Return Up
keys_give "key 45" Pause KP_Add KP_Subtract
keys_give "key 97" ctrl+Num_Lock b a
keys_give "key 99" Pause Scroll_Lock c
#    Keys sent back to back take effect in the order they were typed, though
#    freeglut delivers Pause to nobody: a "5" typed before a Pause is queued,
#    one typed after it only ends the pause.
keys_give "$(printf 'key 53\nkey 53\nkey 53\nkey 53\nkey 55')" 5 Pause 6 5 Pause 6 5 Pause 6 5 Pause 6 Pause 5 Pause 5 7

# 3. A resize by the user keeps the aspect: width 800 gives 800 x 437.
"$XDRIVER" resize "$win" 800 350 || fail "resize"
wait_size "$win" 800 437 "after the width became 800"
"$XDRIVER" resize "$win" 640 350 || fail "resize"
sleep 0.2

# 4. Alt+Enter: four full-screen states, the fifth press gives the window at
#    640 x 350 again, showing the page pixel for pixel.
screen_size=
for press in 1 2 3 4; do
    "$XDRIVER" key alt+Return || fail "alt+Return"
    "$XDRIVER" wait-size "$win" 1280 1024 --timeout-ms 3000 ||
        fail "Alt+Enter press $press: size $("$XDRIVER" size "$win"), not full screen"
    sleep 0.1
done
"$XDRIVER" key alt+Return || fail "alt+Return"
wait_size "$win" 640 350 "after the fifth Alt+Enter"
shows_page "$win" || fail "back in the window, the page is not shown exactly"
[ "$(printed_after 0 | grep -c '^key 13$')" = 1 ] || fail "Alt+Enter reached the key queue"

# True while the demo runs: it has not ended (an ended child stays a zombie
# until it is waited for). Read from /proc without starting a process.
demo_runs() {
    read -r stat 2>/dev/null <"/proc/$demo/stat" || return 1
    state=${stat##*) }
    [ "${state%% *}" != Z ]
}

# Waits for the demo's end after $2, at least $end_wait_ms ms: it must end,
# and a loaded machine may be slow to start the processes that watch it.
# Prints the time from $1 (ms) to the end.
demo_ends() {
    tries=$((end_wait_ms / 10))
    while demo_runs && [ "$tries" -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.01
    done
    demo_runs && fail "$2: the process still runs $end_wait_ms ms later"
    took=$(($(now_ms) - $1))
    wait "$demo"
    status=$?
    demo=
    [ "$status" = 0 ] || fail "exit code $status after $2"
    echo "window e2e: $2 to exit $took ms"
}
end_wait_ms=5000

# 5. The close box: exit code 0; the window stays until the process ends.
"$XDRIVER" close "$win" || fail "close"
demo_ends "$(now_ms)" "the close box"

# 6. Ctrl+Break ends the process the same way.
"$WINDOW_DEMO" >"$work/out" 2>"$work/err" &
demo=$!
win=$("$XDRIVER" find-window --title "WINDOW DEMO" --timeout-ms 5000) || fail "no window (second run)"
wait_size "$win" 640 350 "second run"
"$XDRIVER" key ctrl+Break || fail "ctrl+Break"
demo_ends "$(now_ms)" "Ctrl+Break"

# 7. No display: exit code 1 and one line on stderr.
env -u DISPLAY "$WINDOW_DEMO" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "exit code $status without a display"
[ "$(wc -l <"$work/err")" = 1 ] || fail "without a display, stderr is not one line"
grep -q "display" "$work/err" || fail "without a display, stderr does not say so"

echo "window e2e: all passed"
