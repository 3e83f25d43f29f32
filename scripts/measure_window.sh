#!/bin/sh
# Measures the window under a private X server (Xvfb + evilwm):
#   1. CPU use of the process over 10 s while the page does not change
#      (goal: under 2 % of one core), per thread, for the window demo of the
#      end-to-end tests (which draws once and then polls for keys every
#      10 ms) and for the program at its first input prompt; beside them
#      what a process costs that only sleeps like the housekeeping thread;
#   2. time from the close request to the end of the process (goal: under
#      50 ms), median of 8 runs;
#   3. time from the start of the process to the first 640 x 350 frame on
#      screen (the window's capture equals the page), median of 5 runs.
#
#   scripts/measure_window.sh [BUILD_DIR]      (default: build)
#
# Needs the targets window_demo, xdriver (and wave_winding) built in
# BUILD_DIR, and Xvfb, evilwm and python3.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

if [ -z "${MEASURE_UNDER_X:-}" ]; then
    build=$(cd "${1:-$root/build}" && pwd) || exit 1
    export XDRIVER="$build/tools/xdriver/xdriver"
    export WINDOW_DEMO="$build/tests/window_demo"
    export WAVE_WINDING="$build/wave_winding"
    for p in "$XDRIVER" "$WINDOW_DEMO"; do
        [ -x "$p" ] || { echo "measure_window: $p missing (build the targets xdriver and window_demo)" >&2; exit 1; }
    done
    MEASURE_UNDER_X=1 exec sh "$root/tests/xvfb/run_under_xvfb.sh" sh "$0"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/measure_window.XXXXXX") || exit 1
child=
cleanup() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
stop_child() {
    kill "$child" 2>/dev/null
    wait "$child" 2>/dev/null
    child=
}

# CPU of process $1 over 10 s: the total in % of one core, then the threads
# in the order they were made (main, program, housekeeping, the renderer's
# own), from the nanoseconds on a CPU that the kernel counts per thread.
thread_cpu() {
    for t in /proc/"$1"/task/*; do
        echo "$(basename "$t") $(cut -d' ' -f1 "$t/schedstat")"
    done | sort -n
}
cpu_over_10s() {
    thread_cpu "$1" >"$work/cpu_before"
    t0=$(now_us)
    sleep 10
    thread_cpu "$1" >"$work/cpu_after"
    elapsed_us=$(($(now_us) - t0))
    join "$work/cpu_before" "$work/cpu_after" | awk -v us="$elapsed_us" '
        { p = 100 * ($3 - $2) / (us * 1000); total += p
          if (NR <= 3) part = part sprintf("%s%s %.2f %%", NR > 1 ? ", " : "", NR == 1 ? "main" : NR == 2 ? "program" : "housekeeping", p)
          else rest += p }
        END { printf "%.2f %% (%s, renderer %.2f %%)", total, part, rest }'
}

start_demo() {
    "$WINDOW_DEMO" "$work/page.png" >"$work/out" 2>"$work/err" &
    child=$!
    win=$("$XDRIVER" find-window --title "WINDOW DEMO" --timeout-ms 5000) || { echo "no window" >&2; exit 1; }
}

# 3. Start to the first 640 x 350 frame on screen: the capture equals the
#    page, byte for byte (both written by the same kind of encoder; a
#    capture is taken every few milliseconds).
: >"$work/start"
for run in 1 2 3 4 5; do
    rm -f "$work/page.png"
    t0=$(now_us)
    start_demo
    until [ -s "$work/page.png" ] && "$XDRIVER" screenshot "$win" "$work/shot.png" 2>/dev/null &&
        cmp -s "$work/shot.png" "$work/page.png"; do
        [ $(($(now_us) - t0)) -lt 5000000 ] || { echo "the page never appeared" >&2; exit 1; }
    done
    echo $(($(now_us) - t0)) >>"$work/start"
    stop_child
done

# 1. CPU with an unchanging page, after a second to settle.
start_demo
"$XDRIVER" wait-size "$win" 640 350 || exit 1
sleep 1
cpu_demo=$(cpu_over_10s "$child")
stop_child

cpu_program="(not built)"
if [ -x "$WAVE_WINDING" ]; then
    "$WAVE_WINDING" >/dev/null 2>&1 &
    child=$!
    if win=$("$XDRIVER" find-window --title "SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING" --timeout-ms 5000) &&
        "$XDRIVER" wait-size "$win" 640 350; then
        sleep 1
        cpu_program=$(cpu_over_10s "$child")
    else
        cpu_program="(no window)"
    fi
    stop_child
fi

python3 -c '
import time
while True:
    time.sleep(0.015)
    time.sleep(0.001)
' &
child=$!
sleep 1
cpu_sleeper=$(cpu_over_10s "$child")
stop_child

# 2. Close request to the end of the process (the request is sent by a new
#    xdriver process, whose start is included).
: >"$work/close"
for run in 1 2 3 4 5 6 7 8; do
    start_demo
    "$XDRIVER" wait-size "$win" 640 350 || exit 1
    sleep 0.3
    t0=$(now_us)
    "$XDRIVER" close "$win"
    wait "$child"
    status=$?
    echo $(($(now_us) - t0)) >>"$work/close"
    child=
    [ "$status" = 0 ] || echo "exit code $status after the close request" >&2
done

echo "CPU over 10 s with an unchanging page (goal < 2 % of one core):"
echo "    window demo:                  $cpu_demo"
echo "    program at its input prompt:  $cpu_program"
echo "    only sleeping 15 ms + 1 ms:   ${cpu_sleeper%% (*}"
echo "close request to process end: median $(ms "$(median <"$work/close")") ms," \
    "max $(ms "$(sort -n "$work/close" | tail -n 1)") ms over 8 runs (goal < 50 ms)"
echo "start to the first 640 x 350 frame on screen: median $(ms "$(median <"$work/start")") ms," \
    "max $(ms "$(sort -n "$work/start" | tail -n 1)") ms over 5 runs"
