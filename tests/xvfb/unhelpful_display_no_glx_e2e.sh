#!/bin/sh
# The program on a display that does not help it: an X server without the
# GLX extension, on a private X server of its own without a window manager
# (the one run_under_xvfb.sh starts is not used). The program ends with exit
# code 1 and one line on stderr that names what is missing; twenty runs
# (the end races with the program's other threads).
# Needs: WAVE_WINDING; XVFB (default Xvfb).
set -u
: "${WAVE_WINDING:?}"
no_glx_runs=20
work=$(mktemp -d "${TMPDIR:-/tmp}/unhelpful_display_no_glx_e2e.XXXXXX") || exit 1
. "$(dirname "$0")/lib.sh"
own_x_servers true TERM

start_x_server --no-wm -extension GLX
run=1
while [ "$run" -le "$no_glx_runs" ]; do
    timeout 20 "$WAVE_WINDING" >/dev/null 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "no GLX, run $run: exit code $status; stderr: $(head -c 300 "$work/err")"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "GLX" "$work/err" ||
        fail "no GLX, run $run: stderr is not one line naming GLX: $(head -c 300 "$work/err" | tr '\n' '|')"
    run=$((run + 1))
done
echo "unhelpful display: no GLX, $no_glx_runs runs ended with 1 and \"$(cat "$work/err")\""
