#!/bin/sh
# The message box on a display that does not help it: another client holds
# the keyboard for 3 s while a box opens, on a private X server of its own
# without a window manager (the one run_under_xvfb.sh starts is not used).
# The box takes the keyboard once it is free and answers "n".
# Needs: XDRIVER, MESSAGE_BOX_DEMO; XVFB (default Xvfb).
set -u
: "${XDRIVER:?}" "${MESSAGE_BOX_DEMO:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/unhelpful_display_keyboard_grab_e2e.XXXXXX") || exit 1
demo=
grabber=
stop_helpers() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null
    [ -n "$grabber" ] && kill "$grabber" 2>/dev/null
}
. "$(dirname "$0")/lib.sh"
own_x_servers stop_helpers TERM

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
