#!/bin/bash
# Measures the program's window against a bare freeglut program
# (tools/bare_glut: one texture, a redisplay asked for every 16 ms; with
# BARE_DRAWS=new it draws only when there is something new to show, as the
# program's redraw does, with BARE_DRAWS=every it draws and swaps every
# time), the
# same way every time: both run alternately, RUNS times each, in one private
# X server (Xvfb with the evilwm window manager), and the table gives the
# medians (with the smallest and largest value) and the ratio program / bare:
#
#   - start to the first picture: from the start of the process to the
#     first capture of its window that is not all black (the window may
#     still have another size), and to the first such 640 x 350 capture;
#   - idle CPU in % of one core over WINDOW_S seconds, from utime + stime in
#     /proc/PID/stat: at the " Z=" prompt (nothing typed, SETTLE_S seconds
#     after the first 640 x 350 picture) and, for the program, in the wait of
#     an animation step (24 Enter 4 Enter, then "-" until a step waits longer
#     than the window; the bare figure beside it is its idle one);
#   - wake-ups per second, from the voluntary + nonvoluntary context
#     switches of every thread in /proc/PID/task/*/status over the same
#     windows; the thread tables list them per thread (# = order of
#     creation, name from comm) with the thread's own CPU;
#   - close request to process end, in ms (the request is sent by a new
#     xdriver process, whose start is included);
#   - peak resident memory (VmHWM) just before the close request.
#
#   scripts/measure_window.sh [BUILD_DIR]          (default: build)
#
# Environment: PROGRAM (default BUILD_DIR/wave_winding), BARE
# (BUILD_DIR/tools/bare_glut/bare_glut), XDRIVER
# (BUILD_DIR/tools/xdriver/xdriver), RUNS (9), WINDOW_S (10), SETTLE_S (1),
# STEP (1; 0 leaves out the step wait, about 25 s per run of the program),
# BARE_DRAWS (new, or every),
# XVFB (Xvfb), EVILWM (evilwm). Needs bash, awk, Xvfb and evilwm.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
program=${PROGRAM:-$build/wave_winding}
bare=${BARE:-$build/tools/bare_glut/bare_glut}
xdriver=${XDRIVER:-$build/tools/xdriver/xdriver}
runs=${RUNS:-9}
window_s=${WINDOW_S:-10}
settle_s=${SETTLE_S:-1}
step=${STEP:-1}
bare_draws=${BARE_DRAWS:-new}
case $bare_draws in
    new) bare_option= ;;
    every) bare_option=--draw-every-tick ;;
    *) echo "measure_window: BARE_DRAWS is new or every" >&2; exit 1 ;;
esac
program_title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
bare_title="BARE GLUT"

for p in "$program" "$bare" "$xdriver"; do
    [ -x "$p" ] || { echo "measure_window: $p missing (build wave_winding, bare_glut and xdriver, or set PROGRAM, BARE, XDRIVER)" >&2; exit 1; }
done
for n in "$runs" "$window_s"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "measure_window: RUNS and WINDOW_S take whole numbers from 1 on" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/measure_window.XXXXXX") || exit 1
child=
wm_pid=
xvfb_pid=
stop_pid() { [ -n "$1" ] && { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }; }
cleanup() {
    stop_pid "$child"
    stop_pid "$wm_pid"
    stop_pid "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
warn() { echo "measure_window: $*" >&2; }

# ---- The X server ----

"${XVFB:-Xvfb}" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; ; i++)); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null && [ "$i" -lt 1000 ] || { warn "Xvfb did not start"; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.01
done
export DISPLAY=":$(head -n 1 "$work/display")"
"${EVILWM:-evilwm}" -fn fixed >"$work/evilwm.log" 2>&1 &
wm_pid=$!
"$xdriver" wait-wm --timeout-ms 10000 || { warn "evilwm did not take over the screen"; exit 1; }

# ---- Readings ----

clock_ticks=$(getconf CLK_TCK)

# One line per thread of process $1: TID, utime + stime in ticks, context
# switches, name. Read by the shell itself, without starting processes.
threads() {
    local t line rest comm key value switches
    local -a f
    for t in /proc/"$1"/task/*; do
        { read -r line <"$t/stat"; } 2>/dev/null || continue
        rest=${line##*) }
        read -r -a f <<<"$rest"
        comm=${line#*(}
        comm=${comm%) *}
        switches=0
        while read -r key value _; do
            case $key in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) switches=$((switches + value)) ;; esac
        done 2>/dev/null <"$t/status"
        echo "${t##*/} $((f[11] + f[12])) $switches ${comm// /_}"
    done
}
process_ticks() {
    local line
    local -a f
    read -r line <"/proc/$1/stat" || return 1
    read -r -a f <<<"${line##*) }"
    echo $((f[11] + f[12]))
}

# Records "KEY VALUE" for the medians at the end.
record() { echo "$1 $2" >>"$work/records"; }

# Idle readings of process $1 over WINDOW_S seconds under the names
# $2 (scenario) and $3 (program or bare).
idle_window() {
    local before after t0 t1
    before=$(process_ticks "$1") || return 1
    threads "$1" >"$work/threads_before"
    t0=$(now_us)
    sleep "$window_s"
    t1=$(now_us)
    after=$(process_ticks "$1") || return 1
    threads "$1" >"$work/threads_after"
    awk -v us=$((t1 - t0)) -v hz="$clock_ticks" -v key="$2.$3" \
        -v cpu="$(awk -v d=$((after - before)) -v us=$((t1 - t0)) -v hz="$clock_ticks" 'BEGIN { print 100 * d / hz / (us / 1e6) }')" '
        NR == FNR { ticks[$1] = $2; switches[$1] = $3; next }
        $1 in ticks {
            n++
            w = ($3 - switches[$1]) / (us / 1e6); total += w
            printf "thread.%s.%02d.%s.wakeups %.6g\n", key, n, $4, w
            printf "thread.%s.%02d.%s.cpu %.6g\n", key, n, $4, 100 * ($2 - ticks[$1]) / hz / (us / 1e6)
        }
        END { printf "%s.cpu %.6g\n%s.wakeups %.6g\n", key, cpu, key, total }' \
        <(sort -n "$work/threads_before") <(sort -n "$work/threads_after") >>"$work/records"
}

# Non-black capture: the capture's PNG holds stored (uncompressed) deflate
# blocks, so a black picture has only a few dozen non-zero bytes.
capture_info() {   # file -> "WIDTH HEIGHT NONZERO_BYTES"
    local size nonzero
    size=$(od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    nonzero=$(tr -d '\000' <"$1" | wc -c)
    echo "$size $nonzero"
}

# Starts $1 titled $2 as $child (named $3 in the records), records the start
# to the first picture and to the first 640 x 350 picture, and sets $win.
start() {
    local t0 t1 t w h nonzero first= captures=0
    t0=$(now_us)
    "$1" ${4:+"$4"} >"$work/out" 2>&1 &
    child=$!
    win=$("$xdriver" find-window --title "$2" --timeout-ms 5000) || { warn "$3: no window"; return 1; }
    t1=$(now_us)
    while :; do
        t=$(now_us)
        [ $((t - t0)) -lt 5000000 ] || { warn "$3: no 640 x 350 picture within 5 s"; return 1; }
        "$xdriver" screenshot "$win" "$work/shot.png" 2>/dev/null || continue
        captures=$((captures + 1))
        read -r w h nonzero < <(capture_info "$work/shot.png")
        [ "$nonzero" -gt 1000 ] || continue
        t=$(now_us)
        [ -n "$first" ] || first=$((t - t0))
        [ "$w $h" = "640 350" ] && break
    done
    record "start.$3.first" "$(awk -v us="$first" 'BEGIN { print us / 1000 }')"
    record "start.$3.full" "$(awk -v us=$((t - t0)) 'BEGIN { print us / 1000 }')"
    record capture_ms "$(awk -v us=$((t - t1)) -v n="$captures" 'BEGIN { print us / 1000 / n }')"
}

# Records the peak memory, sends the close request, records the time to the
# end of the process.
close_child() {
    local hwm t0 status
    hwm=$(awk '$1 == "VmHWM:" { print $2 / 1024 }' "/proc/$child/status")
    record "rss.$1" "$hwm"
    t0=$(now_us)
    "$xdriver" close "$win" || { warn "$1: close request failed"; return 1; }
    wait "$child"
    status=$?
    record "close.$1" "$(awk -v us=$(($(now_us) - t0)) 'BEGIN { print us / 1000 }')"
    child=
    [ "$status" = 0 ] || warn "$1: exit code $status after the close request"
}

abandon() {
    stop_pid "$child"
    child=
}

# A step wait longer than the window: the first step waits 1 s and takes no
# key; each later one takes one "-" and waits twice as long. With k keys the
# wait of 2^k s starts 2^k - 1 s after the Enter.
minus_keys=1
while [ $((1 << minus_keys)) -lt $((window_s + 2)) ]; do minus_keys=$((minus_keys + 1)); done
step_wait_s=$((1 << minus_keys))

measure_program() {
    local entered keys=() k
    start "$program" "$program_title" program || return 1
    sleep "$settle_s"
    idle_window "$child" prompt program || return 1
    if [ "$step" != 0 ]; then
        win=$("$xdriver" find-window --title "$program_title" --focused --timeout-ms 5000) || { warn "program: no focus"; return 1; }
        "$xdriver" key 2 4 Return 4 Return || return 1
        entered=$(now_us)
        sleep 0.2
        for ((k = 0; k < minus_keys; k++)); do keys+=(minus); done
        "$xdriver" key --delay-ms 40 "${keys[@]}" || return 1
        sleep "$(awk -v s=$((step_wait_s - 1)) -v us=$(($(now_us) - entered)) 'BEGIN { w = s + 0.5 - us / 1e6; print (w > 0 ? w : 0) }')"
        "$xdriver" screenshot "$win" "$work/step_before.png" || return 1
        idle_window "$child" step program || return 1
        "$xdriver" screenshot "$win" "$work/step_after.png" || return 1
        cmp -s "$work/step_before.png" "$work/step_after.png" ||
            warn "program: the picture changed during the step wait (a step was drawn: the \"-\" keys went astray?)"
    fi
    close_child program
}

measure_bare() {
    start "$bare" "$bare_title" bare "$bare_option" || return 1
    sleep "$settle_s"
    idle_window "$child" prompt bare || return 1
    close_child bare
}

echo "measure_window: $runs alternating runs each of $program and $bare" >&2
for ((run = 1; run <= runs; run++)); do
    measure_program || abandon
    measure_bare || abandon
    echo "measure_window: run $run of $runs done" >&2
done

# ---- The table ----

[ -s "$work/records" ] || { warn "no readings"; exit 1; }
# KEY MEDIAN MIN MAX COUNT
sort -k1,1 -k2,2g "$work/records" | awk '
    function flush() { if (n) print key, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), v[1], v[n], n }
    $1 != key { flush(); key = $1; n = 0 }
    { v[++n] = $2 }
    END { flush() }' >"$work/medians"

awk -v runs="$runs" -v window_s="$window_s" -v step="$step" -v step_wait="$step_wait_s" \
    -v program="$program" -v bare="$bare" -v bare_option="$bare_option" '
    { med[$1] = $2; lo[$1] = $3; hi[$1] = $4; count[$1] = $5 }
    function cell(k, f) {
        if (!(k in med)) return "-"
        return sprintf(f " (" f "-" f ")", med[k], lo[k], hi[k])
    }
    function ratio(a, b) { return (a in med) && (b in med) && med[b] > 0 ? sprintf("%.2f", med[a] / med[b]) : "-" }
    function row(label, a, b, f) { printf "%-44s %-24s %-24s %s\n", label, cell(a, f), cell(b, f), ratio(a, b) }
    function threads(title, key,    k, parts, name, list, i, j, t, quiet) {
        n = 0
        for (k in med) {
            if (index(k, "thread." key ".") != 1 || k !~ /\.wakeups$/) continue
            name = substr(k, length("thread." key ".") + 1)
            sub(/\.wakeups$/, "", name)
            list[++n] = name
        }
        # by median wake-ups, most first
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && med["thread." key "." list[j] ".wakeups"] > med["thread." key "." list[j - 1] ".wakeups"]; j--) {
                t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
            }
        printf "\n%s: wake-ups/s and CPU %% per thread (# = order of creation)\n", title
        quiet = 0
        for (i = 1; i <= n; i++) {
            k = "thread." key "." list[i]
            if (hi[k ".wakeups"] < 0.05 && hi[k ".cpu"] < 0.005) { quiet++; continue }
            split(list[i], parts, ".")
            printf "    #%-3d %-16s %8.1f /s   %6.2f %%%s\n", parts[1] + 0, substr(list[i], length(parts[1]) + 2),
                med[k ".wakeups"], med[k ".cpu"], count[k ".wakeups"] < runs ? sprintf("   (in %d runs)", count[k ".wakeups"]) : ""
        }
        if (quiet) printf "    and %d threads without wake-ups or CPU\n", quiet
    }
    END {
        printf "medians (min-max) of %d alternating runs each, idle windows of %d s\n", runs, window_s
        printf "program: %s (%d runs measured)\n", program, count["close.program"]
        printf "bare:    %s %s(%d runs measured)\n\n", bare, bare_option == "" ? "" : bare_option " ", count["close.bare"]
        printf "%-44s %-24s %-24s %s\n", "", "program", "bare freeglut", "program/bare"
        row("start to the first picture (ms)", "start.program.first", "start.bare.first", "%.1f")
        row("start to the first 640 x 350 picture (ms)", "start.program.full", "start.bare.full", "%.1f")
        row("idle CPU at the Z= prompt (% of a core)", "prompt.program.cpu", "prompt.bare.cpu", "%.2f")
        row("wake-ups/s at the Z= prompt, all threads", "prompt.program.wakeups", "prompt.bare.wakeups", "%.1f")
        if (step != 0) {
            row("idle CPU in a " step_wait " s step wait (% of a core)", "step.program.cpu", "prompt.bare.cpu", "%.2f")
            row("wake-ups/s in the step wait, all threads", "step.program.wakeups", "prompt.bare.wakeups", "%.1f")
        }
        row((step != 0 ? "close request to exit, in the step wait (ms)" : "close request to exit (ms)"), "close.program", "close.bare", "%.1f")
        row("peak RSS, VmHWM (MiB)", "rss.program", "rss.bare", "%.1f")
        printf "(a capture of the window takes about %.0f ms; the close time includes starting xdriver", med["capture_ms"]
        printf "%s)\n", step != 0 ? "; the step rows compare with the bare idle figures" : ""
        threads("program at the Z= prompt", "prompt.program")
        if (step != 0) threads("program in the step wait", "step.program")
        threads("bare freeglut", "prompt.bare")
    }' "$work/medians"
