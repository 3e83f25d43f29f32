#!/bin/sh
# Runs a command on a private X server and stops the server afterwards.
#
#   run_under_xvfb.sh COMMAND [ARGS...]
#
# Starts Xvfb on a free display number (-displayfd), one 1280x1024 screen of
# depth 24, then the evilwm window manager (windows get a visible place and
# a frame, as on a desktop), waits until the manager runs, runs COMMAND with
# DISPLAY set, stops evilwm and Xvfb and exits with COMMAND's exit code.
# Programs: $XVFB (default Xvfb), $EVILWM (default evilwm), $XDRIVER (to
# wait for the window manager; without it, a short sleep).
set -u

xvfb=${XVFB:-Xvfb}
evilwm=${EVILWM:-evilwm}
work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-run.XXXXXX") || exit 1
xvfb_pid=
wm_pid=

stop() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    wm_pid=
    xvfb_pid=
    rm -rf "$work"
}
fail() {
    echo "run_under_xvfb: $*" >&2
    for log in "$work"/*.log; do [ -s "$log" ] && sed 's/^/    /' "$log" >&2; done
    stop
    exit 1
}
trap stop EXIT
trap 'stop; exit 130' INT TERM

"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=; fail "Xvfb did not start"; }
    tries=$((tries + 1))
    [ "$tries" -le 1000 ] || fail "Xvfb gave no display number within 10 s"
    sleep 0.01
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# "fixed" is the font that every X server has built in.
"$evilwm" -fn fixed >"$work/evilwm.log" 2>&1 &
wm_pid=$!
tries=0
until [ -n "${XDRIVER:-}" ] && "$XDRIVER" wait-wm --timeout-ms 100 2>/dev/null; do
    kill -0 "$wm_pid" 2>/dev/null || { wm_pid=; fail "evilwm did not start"; }
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "evilwm did not take over the screen within 10 s"
    [ -n "${XDRIVER:-}" ] || { sleep 0.3; break; }
done

"$@"
status=$?
stop
trap - EXIT
exit "$status"
