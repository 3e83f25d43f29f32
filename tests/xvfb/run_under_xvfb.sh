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

. "$(dirname "$0")/lib.sh"
start_x_server

"$@"
status=$?
stop
trap - EXIT
exit "$status"
