#!/bin/sh
# The desktop message box as the user meets it: found by its title, seen on
# screen, answered with the keyboard, the mouse and the window manager's
# close request; and written to stderr when there is no display.
# Needs: XDRIVER, MESSAGE_BOX_DEMO, DISPLAY (run_under_xvfb.sh); WAVE_WINDING
# for the return of the focus to the program's window.
set -u
: "${XDRIVER:?}" "${MESSAGE_BOX_DEMO:?}" "${DISPLAY:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/message_box_e2e.XXXXXX") || exit 1
demo=
program=
cleanup() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null
    [ -n "$program" ] && kill "$program" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

find_box() {
    "$XDRIVER" find-window --title "$1" --focused --timeout-ms 5000 || fail "no box titled \"$1\""
}
# Centre of button i counted from the right (0 = the last one): the buttons
# are 88 x 26, 8 apart, 12 from the right edge, in a strip 46 high.
click_button() {
    size=$("$XDRIVER" size "$1") || fail "no size of $1"
    width=${size% *}
    height=${size#* }
    "$XDRIVER" click "$1" $((width - 12 - 44 - $2 * 96)) $((height - 23)) || fail "click on $1"
}
count_bytes() {   # file, two hex digits
    od -An -v -tx1 "$1" | tr -s ' ' '\n' | grep -c "^$2\$"
}

"$MESSAGE_BOX_DEMO" "yesno:Unhandled Error #9" "yesno:Unhandled Error #6" "yesno:Unhandled Error #5" \
    "yesno:Unhandled Error #7" "yesno:Unhandled Error #11" "ok:Critical Error #3" \
    >"$work/answers" 2>"$work/stderr" &
demo=$!

# 1. Seen on screen: a capture of the client area of the box's size, with
#    dark text on a light ground. Answered No with the N key.
box=$(find_box "Unhandled Error #9")
"$XDRIVER" screenshot "$box" "$work/box.png" || fail "screenshot"
size=$("$XDRIVER" size "$box")
set -- $(od -An -tu1 -j16 -N8 "$work/box.png")
[ "$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4)) $(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8))" = "$size" ] ||
    fail "screenshot is not $size"
[ "$(count_bytes "$work/box.png" 00)" -gt 300 ] || fail "no dark text in the screenshot"
[ "$(count_bytes "$work/box.png" ff)" -gt 3000 ] || fail "no light ground in the screenshot"
if [ -n "${MESSAGE_BOX_PNG:-}" ]; then cp "$work/box.png" "$MESSAGE_BOX_PNG"; fi
"$XDRIVER" key n

# 2. A click on No (the right-hand button).
box=$(find_box "Unhandled Error #6")
click_button "$box" 0
# 3. Tab moves the focus to No; Enter takes the focused button.
find_box "Unhandled Error #5" >/dev/null
"$XDRIVER" key Tab Return
# 4. Enter at once: the default button, Yes.
find_box "Unhandled Error #7" >/dev/null
"$XDRIVER" key KP_Enter
# 5. The window manager's close request: No.
box=$(find_box "Unhandled Error #11")
"$XDRIVER" close "$box"
# 6. The OK box, answered with a click.
box=$(find_box "Critical Error #3")
click_button "$box" 0

wait "$demo" || fail "demo exit code $?"
demo=
printf 'no\nno\nno\nyes\nno\nok\n' | cmp -s - "$work/answers" || fail "answers: $(tr '\n' ' ' <"$work/answers")"
[ ! -s "$work/stderr" ] || fail "stderr: $(cat "$work/stderr")"

# 7. The focus goes back to the window that had it before the box, so that
#    the user's next keys reach the program.
if [ -n "${WAVE_WINDING:-}" ]; then
    title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
    "$WAVE_WINDING" >/dev/null 2>&1 &
    program=$!
    window=$("$XDRIVER" find-window --title "$title" --focused --timeout-ms 5000) || fail "program window"
    # The pointer away from it: no focus-follows-mouse help from the manager.
    "$XDRIVER" move "$window" 1000 900
    "$MESSAGE_BOX_DEMO" "yesno:Unhandled Error #9" >"$work/answers" &
    demo=$!
    find_box "Unhandled Error #9" >/dev/null
    "$XDRIVER" key n
    wait "$demo"
    demo=
    "$XDRIVER" find-window --title "$title" --focused --timeout-ms 2000 >/dev/null ||
        fail "the focus did not come back to the program's window"
    "$XDRIVER" close "$window"
    wait "$program" || fail "program exit code $?"
    program=
fi

# 8. No display: the boxes go to stderr and answer Yes and OK.
env -u DISPLAY "$MESSAGE_BOX_DEMO" "yesno:Unhandled Error #9" "ok:Critical Error #3" \
    >"$work/answers" 2>"$work/stderr" || fail "demo without display"
printf 'yes\nok\n' | cmp -s - "$work/answers" || fail "answers without display: $(cat "$work/answers")"
for text in "Unhandled Error #9" "Line:89" "Subscript out of range" "Continue?" "Critical Error #3" \
    "Out of memory"; do
    grep -qF "$text" "$work/stderr" || fail "\"$text\" not on stderr"
done
echo "message box: all answers right"
