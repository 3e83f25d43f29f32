# What the end-to-end scripts share; sourced (POSIX sh). Each script has a
# folder of its own, `work` (set by hand, or by program_test_work below),
# and defines `fail MESSAGE...` before it calls these functions, unless it
# calls own_x_servers (below), which defines it.

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A private X server with the evilwm window manager: Xvfb on a free display
# number (-displayfd), one 1280x1024 screen of depth 24. Sets DISPLAY,
# xvfb_pid and wm_pid. Waits until the manager runs: with $XDRIVER when it
# is set, else for a short while. Programs: $XVFB (default Xvfb), $EVILWM
# (default evilwm). Arguments: --no-wm (no window manager, wm_pid empty),
# then more arguments for Xvfb (e.g. -extension GLX).
start_x_server() {
    with_wm=1
    if [ "${1:-}" = --no-wm ]; then
        with_wm=
        shift
    fi
    rm -f "$work/display"
    "${XVFB:-Xvfb}" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" \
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
    wm_pid=
    [ -n "$with_wm" ] || return 0
    # "fixed" is the font that every X server has built in.
    "${EVILWM:-evilwm}" -fn fixed >"$work/evilwm.log" 2>&1 &
    wm_pid=$!
    if [ -z "${XDRIVER:-}" ]; then
        sleep 0.3
        return
    fi
    tries=0
    until "$XDRIVER" wait-wm --timeout-ms 100 2>/dev/null; do
        kill -0 "$wm_pid" 2>/dev/null || { wm_pid=; fail "evilwm did not start"; }
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "evilwm did not take over the screen within 10 s"
    done
}

# Ends the X server and the window manager that start_x_server started,
# with signal $server_stop_signal (default TERM), and waits for them.
stop_server() {
    [ -n "$xvfb_pid" ] && kill -"${server_stop_signal:-TERM}" "$xvfb_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill -"${server_stop_signal:-TERM}" "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
    xvfb_pid=
    wm_pid=
}

# The end of a script that starts X servers of its own (start_x_server)
# rather than use the one of run_under_xvfb.sh; called after this file is
# sourced. $1: a function of the script that stops its other processes; $2:
# the signal of stop_server (TERM, or KILL where the test kills servers
# anyway). Defines `fail MESSAGE...`: the message on stderr, exit code 1.
# At any exit (exit code 130 on SIGINT or SIGTERM) the function $1 runs,
# then stop_server, and `work` is removed.
own_x_servers() {
    stop_other_processes=$1
    server_stop_signal=$2
    xvfb_pid=
    wm_pid=
    trap end_own_x_servers EXIT
    trap 'exit 130' INT TERM
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
}
end_own_x_servers() {
    "$stop_other_processes"
    stop_server
    rm -rf "$work"
}

# How long a test waits for the program to end, in ms: it must end, and a
# loaded machine may be slow to start the processes that watch it. How fast
# it ends is measured by scripts/measure_window.sh.
end_wait_ms=5000

# The program ($WAVE_WINDING) in the background, with its pid, its exit
# code and the time of its end in files of $work, its stderr in $work/err;
# `runner` is the shell that waits for it. Waits for its focused window at
# the size of the page (the routine has set its screen) and puts the
# window's id in `win`. $1 names the run in failures.
start_program() {
    rm -f "$work/status" "$work/end" "$work/pid" "$work/err"
    (
        "$WAVE_WINDING" >"$work/out" 2>"$work/err" &
        echo $! >"$work/pid"
        wait $!
        status=$?
        now_ms >"$work/end"
        echo "$status" >"$work/status"
    ) &
    runner=$!
    win=$("$XDRIVER" find-window --title "$title" --focused --timeout-ms 5000) ||
        fail "${1:+$1: }no focused window titled \"$title\""
    "$XDRIVER" wait-size "$win" 640 350 --timeout-ms 3000 ||
        fail "${1:+$1: }the window is $("$XDRIVER" size "$win"), not 640 x 350"
}

# The program started by start_program stopped, if it still runs: the end
# of a script, whatever way it ends.
stop_program() {
    if [ -n "$runner" ]; then
        [ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null
        wait "$runner" 2>/dev/null
    fi
}

# For a script that runs the program on the X server of run_under_xvfb.sh:
# its work folder `work` (named after $1) and, at any exit, the program
# stopped and the folder removed. Defines `fail MESSAGE...`: the message and
# the program's stderr on stderr, exit code 1 (a script may define its own
# after this call).
program_test_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
    runner=
    trap 'stop_program; rm -rf "$work"' EXIT
    fail() {
        echo "FAIL: $*" >&2
        [ -s "$work/err" ] && sed 's|^|    err: |' "$work/err" >&2
        exit 1
    }
}

# Waits at least $1 ms for the program's end; true when it ended. Counts
# 10 ms sleeps rather than reading the clock: on a loaded machine every
# process start (date, sleep) may take long, and only makes the wait longer.
ended_within() {
    tries=$(($1 / 10))
    while [ ! -s "$work/status" ]; do
        [ "$tries" -gt 0 ] || return 1
        tries=$((tries - 1))
        sleep 0.01
    done
    wait "$runner" 2>/dev/null
    runner=
    return 0
}

# The close box of the program's window `win`: the program must end within
# $end_wait_ms with exit code 0 and nothing on stderr; `fail` otherwise.
close_ends_cleanly() {
    "$XDRIVER" close "$win" || fail "xdriver close"
    ended_within "$end_wait_ms" || fail "no end within $end_wait_ms ms of the close"
    status=$(cat "$work/status")
    [ "$status" = 0 ] || fail "the close ended the program with exit code $status"
    [ -s "$work/err" ] && fail "the program wrote on stderr"
    return 0
}
