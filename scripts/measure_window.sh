#!/bin/bash
# Measures the program's window in each of its waits against a bare
# freeglut program (tools/bare_glut: one texture, a redisplay asked for every
# 16 ms; with BARE_DRAWS=new it draws only when there is something new to
# show, as the program's redraw does, with BARE_DRAWS=every it draws and
# swaps every time), the same way every time: both run alternately, RUNS
# times each, in one private X server (Xvfb with the evilwm window manager),
# and the tables give the medians (with the smallest and largest value), the
# ratio program / bare and the goals beside the figures.
#
# The waits of the program (WAITS picks some of them):
#   prompt  the " Z=" prompt, nothing typed;
#   step    a step's wait in the animation (24 Enter 4 Enter, then "-" until
#           a step waits longer than the window);
#   drawn   the finished scheme waiting for a key (24 Enter 4 Enter and
#           twelve "+", one taken per step: the drawing ends within seconds);
#   final   "Press any key to continue" (one key after the finished scheme);
#   pause   paused (Pause at the " Z=" prompt);
#   box     the error box open (600 Enter 2 Enter: the slots overrun the
#           tables, the box "Unhandled Error #9" comes).
# The bare program's one wait is its idle window.
#
# What is measured:
#   - start to the first picture: from the start of the process to the
#     first capture of its window that is not all black (the window may
#     still have another size), and to the first such 640 x 350 capture;
#   - CPU in % of one core over WINDOW_S seconds in each wait, from utime +
#     stime in /proc/PID/stat, SETTLE_S seconds after the wait began;
#   - wake-ups per second, from the voluntary + nonvoluntary context
#     switches of every thread in /proc/PID/task/*/status over the same
#     windows; the thread tables list them per thread (# = order of
#     creation, name from comm) with the thread's own CPU;
#   - key to picture, in ms: at the " Z=" prompt a digit, at the finished
#     scheme the key that brings the closing prompt; xdriver
#     key-then-wait-change sends the key and captures the window until a
#     capture differs (from the server's taking the key to the end of that
#     capture; its resolution, one capture, is printed);
#   - the end of the process, in ms, after the close request (the window
#     manager's, to the program's window), after Ctrl+Break and, at the
#     closing prompt, after a key; in the box also after the box's own close
#     request (its answer No). The end is seen from outside by the shell's
#     wait; the time is counted from xdriver's send (xdriver --print-time)
#     and from the start of the xdriver process. No end within END_TIMEOUT_S
#     seconds counts as a miss and the process is stopped. Each wait and way
#     of ending takes a process of its own (ENDS=0 leaves out the ones that
#     measure only the end);
#   - peak resident memory (VmHWM) after the whole drawing, at the closing
#     prompt (the bare program: before its close request).
#
#   scripts/measure_window.sh [BUILD_DIR]          (default: build)
#
# Environment: PROGRAM (default BUILD_DIR/wave_winding), BARE
# (BUILD_DIR/tools/bare_glut/bare_glut), XDRIVER
# (BUILD_DIR/tools/xdriver/xdriver), HEADLESS_PAGE
# (BUILD_DIR/tools/headless_page/headless_page), RUNS (9), WINDOW_S (10),
# SETTLE_S (1), WAITS ("prompt step drawn final pause box"), STEP (1; 0
# leaves out the step wait, about 25 s per run), ENDS (1), END_TIMEOUT_S
# (2), BARE_DRAWS (new, or every), XVFB (Xvfb), EVILWM (evilwm). A quick
# look: RUNS=1 WINDOW_S=3. Needs bash, awk, Xvfb and evilwm. It prints the
# goals beside the figures and fails on none of them.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
program=${PROGRAM:-$build/wave_winding}
bare=${BARE:-$build/tools/bare_glut/bare_glut}
xdriver=${XDRIVER:-$build/tools/xdriver/xdriver}
headless_page=${HEADLESS_PAGE:-$build/tools/headless_page/headless_page}
runs=${RUNS:-9}
window_s=${WINDOW_S:-10}
settle_s=${SETTLE_S:-1}
step=${STEP:-1}
waits=${WAITS:-prompt step drawn final pause box}
ends=${ENDS:-1}
end_timeout_s=${END_TIMEOUT_S:-2}
bare_draws=${BARE_DRAWS:-new}
case $bare_draws in
    new) bare_option= ;;
    every) bare_option=--draw-every-tick ;;
    *) echo "measure_window: BARE_DRAWS is new or every" >&2; exit 1 ;;
esac
program_title="SCHEMES: WAVE, TWO LAYER, FULL PITCH WINDING"
bare_title="BARE GLUT"

for p in "$program" "$bare" "$xdriver" "$headless_page"; do
    [ -x "$p" ] || { echo "measure_window: $p missing (build wave_winding, bare_glut, xdriver and headless_page, or set PROGRAM, BARE, XDRIVER, HEADLESS_PAGE)" >&2; exit 1; }
done
for n in "$runs" "$window_s" "$end_timeout_s"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "measure_window: RUNS, WINDOW_S and END_TIMEOUT_S take whole numbers from 1 on" >&2; exit 1; }
done
# The waits to measure, in the order of the table.
measured=
for w in prompt step drawn final pause box; do
    [ "$w" = step ] && [ "$step" = 0 ] && continue
    [[ " $waits " == *" $w "* ]] && measured+=" $w"
done
for w in $waits; do
    [[ " prompt step drawn final pause box " == *" $w "* ]] || { echo "measure_window: WAITS takes prompt step drawn final pause box, not $w" >&2; exit 1; }
done
measured=${measured# }
[ -n "$measured" ] || { echo "measure_window: no wait to measure (WAITS, STEP)" >&2; exit 1; }
has_wait() { [[ " $measured " == *" $1 "* ]]; }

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
# Milliseconds from $1 to $2 (microseconds).
ms_between() { awk -v us=$(($2 - $1)) 'BEGIN { print us / 1000 }'; }

# Idle readings of process $1 over WINDOW_S seconds under the names
# $2 (the wait) and $3 (program or bare).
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
            c = 100 * ($2 - ticks[$1]) / hz / (us / 1e6); if (c > top) top = c
            printf "thread.%s.%02d.%s.wakeups %.6g\n", key, n, $4, w
            printf "thread.%s.%02d.%s.cpu %.6g\n", key, n, $4, c
        }
        END { printf "%s.cpu %.6g\n%s.wakeups %.6g\n%s.top %.6g\n", key, cpu, key, total, key, top }' \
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

# Starts $1 titled $2 as $child (named $3 in the records), waits for the
# first 640 x 350 picture and sets $win. With note_start=1 it records the
# start to the first picture and to the first 640 x 350 picture.
note_start=0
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
    [ "$note_start" = 1 ] || return 0
    record "start.$3.first" "$(ms_between 0 "$first")"
    record "start.$3.full" "$(ms_between "$t0" "$t")"
    record capture_ms "$(awk -v us=$((t - t1)) -v n="$captures" 'BEGIN { print us / 1000 / n }')"
}

# Ends $child in the way $3 in its wait $2 and records the time to the end
# of the process, seen by the shell's wait: end.$2.$3.sent from xdriver's
# send, end.$2.$3.start from the start of xdriver. Ways: close (the window
# manager's close request to $win), break (Ctrl+Break), key (an "a"), no
# (the close request to the box $box: its answer No). A process that has
# not ended END_TIMEOUT_S s after the start of xdriver is stopped and
# counted in end.$2.$3.missed. $1 names the process in warnings.
end_child() {
    local key=end.$2.$3 t0 t1 sent status watchdog
    rm -f "$work/missed"
    { sleep "$end_timeout_s"; : >"$work/missed"; kill "$child" 2>/dev/null; } &
    watchdog=$!
    t0=$(now_us)
    case $3 in
        close) sent=$("$xdriver" close --print-time "$win") ;;
        break) sent=$("$xdriver" key --print-time ctrl+Break) ;;
        key) sent=$("$xdriver" key --print-time a) ;;
        no) sent=$("$xdriver" close --print-time "$box") ;;
    esac || { warn "$1: xdriver failed to send $3"; kill "$watchdog" 2>/dev/null; wait "$watchdog" 2>/dev/null; return 1; }
    wait "$child"
    status=$?
    t1=$(now_us)
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    child=
    record "$key.tries" 1
    if [ -e "$work/missed" ]; then
        record "$key.missed" 1
        warn "$1: no end within $end_timeout_s s of $3 in the wait $2"
        return 0
    fi
    record "$key.sent" "$(ms_between "$sent" "$t1")"
    record "$key.start" "$(ms_between "$t0" "$t1")"
    [ "$status" = 0 ] || warn "$1: exit code $status after $3 in the wait $2"
}

abandon() {
    stop_pid "$child"
    child=
}

# ---- The program's waits ----

# The pages of the finished scheme and of the closing prompt for 24 slots,
# 4 poles and twelve "+", from a headless run.
for moment in drawn final; do
    "$headless_page" --keys '24\r4\r' --plus 12 --stop-at "$moment" "$work/$moment.png" ||
        { warn "headless_page --stop-at $moment failed"; exit 1; }
done

# A step wait longer than the window: the first step waits 1 s and takes no
# key; each later one takes one "-" and waits twice as long. With k keys the
# wait of 2^k s starts 2^k - 1 s after the Enter.
minus_keys=1
while [ $((1 << minus_keys)) -lt $((window_s + 2)) ]; do minus_keys=$((minus_keys + 1)); done
step_wait_s=$((1 << minus_keys))

# The program's window once it has the focus, in $win.
focus_program() {
    win=$("$xdriver" find-window --title "$program_title" --focused --timeout-ms 5000) || { warn "program: no focus"; return 1; }
}

# Captures the window until it shows page $1, for at most $2 s.
shows_within() {
    local deadline=$(($(now_us) + $2 * 1000000))
    while :; do
        "$xdriver" screenshot "$win" "$work/shot.png" 2>/dev/null &&
            "$headless_page" compare "$1" "$work/shot.png" 2>/dev/null && return 0
        [ "$(now_us)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# From the " Z=" prompt (with $typed typed: nothing or "2") into the wait
# $1; "long" as $2 makes the step wait longer than the window. Sets $box
# for the box.
typed=
reach() {
    local entered k keys=()
    case $1 in
    prompt) ;;
    pause)
        "$xdriver" key Pause || return 1
        sleep 0.2 ;;
    step)
        "$xdriver" key 2 4 Return 4 Return || return 1
        entered=$(now_us)
        if [ "${2:-}" = long ]; then
            sleep 0.2
            for ((k = 0; k < minus_keys; k++)); do keys+=(minus); done
            "$xdriver" key --delay-ms 40 "${keys[@]}" || return 1
            sleep "$(awk -v s=$((step_wait_s - 1)) -v us=$(($(now_us) - entered)) 'BEGIN { w = s + 0.5 - us / 1e6; print (w > 0 ? w : 0) }')"
        else
            # the second step waits from 1 s to 2 s after the Enter
            sleep "$(awk -v us=$(($(now_us) - entered)) 'BEGIN { w = 1.5 - us / 1e6; print (w > 0 ? w : 0) }')"
        fi ;;
    drawn | final)
        if [ "$typed" = 2 ]; then keys=(4 Return 4 Return); else keys=(2 4 Return 4 Return); fi
        "$xdriver" key "${keys[@]}" || return 1
        "$xdriver" key --delay-ms 40 plus plus plus plus plus plus plus plus plus plus plus plus || return 1
        shows_within "$work/drawn.png" 20 || { warn "program: the finished scheme did not come within 20 s"; return 1; }
        [ "$1" = drawn ] && return 0
        "$xdriver" key space || return 1
        shows_within "$work/final.png" 5 || { warn "program: \"Press any key to continue\" did not come"; return 1; } ;;
    box)
        "$xdriver" key 6 0 0 Return 2 Return || return 1
        box=$("$xdriver" find-window --title "Unhandled Error #9" --focused --timeout-ms 5000) ||
            { warn "program: no focused box \"Unhandled Error #9\""; return 1; }
        sleep 0.2 ;;
    esac
}

# The idle readings of the program in its wait $1, with a check that the
# picture stayed as it was.
idle_program() {
    "$xdriver" screenshot "$win" "$work/before.png" || return 1
    idle_window "$child" "$1" program || return 1
    "$xdriver" screenshot "$win" "$work/after.png" || return 1
    cmp -s "$work/before.png" "$work/after.png" ||
        warn "program: the picture changed during the wait $1 (a step drawn, a key gone astray?)"
}

# Key $2 to the first changed picture in the wait $1.
key_to_picture() {
    local out ms resolution
    if out=$("$xdriver" key-then-wait-change "$win" "$2" --timeout-ms 2000); then
        read -r ms resolution <<<"$out"
        record "keypic.$1" "$ms"
        record keypic_capture_ms "$resolution"
    else
        record "keypic.$1.missed" 1
        warn "program: no change of the picture within 2 s of $2 in the wait $1"
    fi
}

# The main run: the prompt, a digit, the finished scheme, its key, the
# closing prompt and its key, with the readings of the chosen waits.
program_main() {
    note_start=1
    start "$program" "$program_title" program || return 1
    note_start=0
    focus_program || return 1
    sleep "$settle_s"
    if has_wait prompt; then idle_program prompt || return 1; fi
    typed=
    if has_wait prompt; then key_to_picture prompt 2 && typed=2; fi
    reach drawn || return 1
    sleep "$settle_s"
    if has_wait drawn; then idle_program drawn || return 1; fi
    if has_wait drawn; then
        key_to_picture drawn space
    else
        "$xdriver" key space || return 1
    fi
    shows_within "$work/final.png" 5 || { warn "program: \"Press any key to continue\" did not come"; return 1; }
    sleep "$settle_s"
    if has_wait final; then idle_program final || return 1; fi
    record rss.program "$(awk '$1 == "VmHWM:" { print $2 / 1024 }' "/proc/$child/status")"
    end_child program final key
}

# A run for the readings of wait $1, ended by $2.
program_wait() {
    typed=
    start "$program" "$program_title" program || return 1
    focus_program || return 1
    reach "$1" long || return 1
    sleep "$settle_s"
    idle_program "$1" || return 1
    end_child program "$1" "$2"
}

# A run that only reaches wait $1 and ends by $2.
program_end() {
    typed=
    start "$program" "$program_title" program || return 1
    focus_program || return 1
    reach "$1" || return 1
    sleep 0.3
    end_child program "$1" "$2"
}

# The way each wait's readings run ends; the other ways get runs of their own.
wait_end() {
    case $1 in
        step | box) echo close ;;
        pause) echo break ;;
        *) echo key ;;   # prompt, drawn, final: the main run, which ends with a key
    esac
}
end_ways() {
    case $1 in
        box) echo close break no ;;
        *) echo close break ;;
    esac
}

measure_program() {
    local w way
    program_main || abandon
    for w in $measured; do
        case $w in
            step | pause | box) program_wait "$w" "$(wait_end "$w")" || abandon ;;
        esac
    done
    [ "$ends" != 0 ] || return 0
    for w in $measured; do
        for way in $(end_ways "$w"); do
            [ "$way" = "$(wait_end "$w")" ] && continue
            program_end "$w" "$way" || abandon
        done
    done
}

measure_bare() {
    note_start=1
    start "$bare" "$bare_title" bare "$bare_option" || return 1
    note_start=0
    sleep "$settle_s"
    idle_window "$child" bare bare || return 1
    record rss.bare "$(awk '$1 == "VmHWM:" { print $2 / 1024 }' "/proc/$child/status")"
    end_child bare bare close
}

echo "measure_window: $runs alternating runs each of $program (waits: $measured) and $bare" >&2
for ((run = 1; run <= runs; run++)); do
    measure_program
    measure_bare || abandon
    echo "measure_window: run $run of $runs done" >&2
done

# ---- The tables ----

[ -s "$work/records" ] || { warn "no readings"; exit 1; }
# KEY MEDIAN MIN MAX COUNT
sort -k1,1 -k2,2g "$work/records" | awk '
    function flush() { if (n) print key, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2), v[1], v[n], n }
    $1 != key { flush(); key = $1; n = 0 }
    { v[++n] = $2 }
    END { flush() }' >"$work/medians"

awk -v runs="$runs" -v window_s="$window_s" -v settle_s="$settle_s" -v step_wait="$step_wait_s" \
    -v measured="$measured" -v ends="$ends" -v end_timeout="$end_timeout_s" \
    -v program="$program" -v bare="$bare" -v bare_option="$bare_option" '
    { med[$1] = $2; lo[$1] = $3; hi[$1] = $4; count[$1] = $5 }
    function cell(k, f) {
        if (!(k in med)) return "-"
        return sprintf(f " (" f "-" f ")", med[k], lo[k], hi[k])
    }
    function ratio(a, b) { return (a in med) && (b in med) && med[b] > 0 ? sprintf("%.2f", med[a] / med[b]) : "-" }
    function row(label, a, b, f) { printf "%-46s %-24s %-24s %s\n", label, cell(a, f), cell(b, f), ratio(a, b) }
    # "ok" when v is within the goal, "aim" when also within the aim, "OVER" past the goal.
    function verdict(v, goal, aim) { return v > goal ? "OVER" : (aim != "" && v <= aim ? "aim" : "ok") }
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
            printf "    #%-3d %-16s %8.1f /s   %6.2f %%%s%s\n", parts[1] + 0, substr(list[i], length(parts[1]) + 2),
                med[k ".wakeups"], med[k ".cpu"], (hi[k ".cpu"] > 0.5 ? sprintf("   over 0.5 %% (largest %.2f %%)", hi[k ".cpu"]) : ""),
                count[k ".wakeups"] < runs ? sprintf("   (in %d runs)", count[k ".wakeups"]) : ""
        }
        if (quiet) printf "    and %d threads without wake-ups or CPU\n", quiet
    }
    # One row of the end table: wait w, way x.
    function end_row(w, x, goal,    k, tries, missed, v) {
        k = "end." w "." x
        tries = count[k ".tries"]
        if (!tries) return
        missed = count[k ".missed"] + 0
        if (missed == tries) {
            printf "%-40s %-18s %-44s %s\n", label[w], way[x], sprintf("no end within %d s in %d of %d", end_timeout, missed, tries),
                goal ? "OVER" : "-"
            return
        }
        v = goal ? verdict(hi[k ".sent"], 50, "") : "-"
        if (missed) v = goal ? "OVER" : "-"
        printf "%-40s %-18s %-22s %-21s %s%s\n", label[w], way[x], cell(k ".sent", "%.1f"), cell(k ".start", "%.1f"), v,
            missed ? sprintf("   (no end within %d s in %d of %d)", end_timeout, missed, tries) : ""
    }
    END {
        label["prompt"] = "the \" Z=\" prompt"
        label["step"] = "a step wait"
        label["drawn"] = "the finished scheme"
        label["final"] = "\"Press any key to continue\""
        label["pause"] = "paused (at the \" Z=\" prompt)"
        label["box"] = "the error box open"
        label["bare"] = "bare freeglut, idle"
        way["close"] = "close request"
        way["break"] = "Ctrl+Break"
        way["key"] = "a key (\"a\")"
        way["no"] = "box closed (No)"
        nw = split(measured, waits, " ")
        waits[++nw] = "bare"

        printf "medians (min-max) of %d alternating runs each; windows of %d s, %d s after a wait began\n", runs, window_s, settle_s
        printf "program: %s (%d main runs measured)\n", program, count["start.program.full"]
        printf "bare:    %s %s(%d runs measured)\n\n", bare, bare_option == "" ? "" : bare_option " ", count["start.bare.full"]
        printf "%-46s %-24s %-24s %s\n", "", "program", "bare freeglut", "program/bare"
        row("start to the first picture (ms)", "start.program.first", "start.bare.first", "%.1f")
        row("start to the first 640 x 350 picture (ms)", "start.program.full", "start.bare.full", "%.1f")
        row("idle CPU at the Z= prompt (% of a core)", "prompt.program.cpu", "bare.bare.cpu", "%.2f")
        row("wake-ups/s at the Z= prompt, all threads", "prompt.program.wakeups", "bare.bare.wakeups", "%.1f")
        if (index(" " measured " ", " step ")) {
            row("idle CPU in a " step_wait " s step wait (% of a core)", "step.program.cpu", "bare.bare.cpu", "%.2f")
            row("wake-ups/s in the step wait, all threads", "step.program.wakeups", "bare.bare.wakeups", "%.1f")
            row("close request to exit, in the step wait (ms)", "end.step.close.start", "end.bare.close.start", "%.1f")
        }
        row("peak RSS, VmHWM (MiB)", "rss.program", "rss.bare", "%.1f")
        printf "(a capture of the window by a screenshot process takes about %.0f ms; the close time includes starting xdriver;\n", med["capture_ms"]
        printf " the program'"'"'s RSS is taken at the closing prompt, after the whole drawing%s)\n",
            index(" " measured " ", " step ") ? "; the step rows compare with the bare idle figures" : ""

        printf "\nIn each wait: CPU and wake-ups over the window. Goals (judged on the largest value of the runs): CPU <= 0.5 %% of a core,\n"
        printf "no thread above 0.5 %%, wake-ups <= 60/s summed over all threads (aim <= 10/s). ok = within the goal, aim = within the aim too\n"
        printf "%-40s %-22s %-5s %-22s %-5s %-20s %s\n", "wait", "CPU % of a core", "<=0.5", "wake-ups/s, all", "<=60", "busiest thread %", "<=0.5"
        for (i = 1; i <= nw; i++) {
            k = waits[i] "." (waits[i] == "bare" ? "bare" : "program")
            if (!((k ".cpu") in med)) { printf "%-40s (no readings)\n", label[waits[i]]; continue }
            g = waits[i] != "bare"
            printf "%-40s %-22s %-5s %-22s %-5s %-20s %s\n", label[waits[i]] (waits[i] == "step" ? " (" step_wait " s)" : ""),
                cell(k ".cpu", "%.2f"), g ? verdict(hi[k ".cpu"], 0.5, "") : "-",
                cell(k ".wakeups", "%.1f"), g ? verdict(hi[k ".wakeups"], 60, 10) : "-",
                cell(k ".top", "%.2f"), g ? verdict(hi[k ".top"], 0.5, "") : "-"
        }

        printf "\nKey to picture (ms): from the server'"'"'s taking the key to the end of the first capture that differs\n"
        printf "(resolution: one capture, about %.1f ms). Goal: median <= 50 ms (aim <= 20 ms)\n", med["keypic_capture_ms"]
        printf "%-40s %-18s %-22s %s\n", "wait", "key", "ms", "<=50"
        if (index(" " measured " ", " prompt ")) {
            k = "keypic.prompt"
            printf "%-40s %-18s %-22s %s%s\n", label["prompt"], "a digit (\"2\")", cell(k, "%.1f"), (k in med) ? verdict(med[k], 50, 20) : "-",
                count[k ".missed"] ? sprintf("   (no change within 2 s in %d runs)", count[k ".missed"]) : ""
        }
        if (index(" " measured " ", " drawn ")) {
            k = "keypic.drawn"
            printf "%-40s %-18s %-22s %s%s\n", label["drawn"], "space (the prompt)", cell(k, "%.1f"), (k in med) ? verdict(med[k], 50, 20) : "-",
                count[k ".missed"] ? sprintf("   (no change within 2 s in %d runs)", count[k ".missed"]) : ""
        }

        printf "\nRequest to the end of the process (ms), seen by the shell'"'"'s wait: from xdriver'"'"'s send, and from the start of the\n"
        printf "xdriver process. Goal for the close request and Ctrl+Break: <= 50 ms from the send in every run (judged on the largest)\n"
        printf "%-40s %-18s %-22s %-21s %s\n", "wait", "request", "from the send", "from xdriver'"'"'s start", "<=50"
        for (i = 1; i <= nw; i++) {
            # With the error box open the end waits for the box'"'"'s answer (the
            # program thread waits in the box, and the shutdown waits for
            # it); Ctrl+Break goes to the box, which has the keyboard.
            end_row(waits[i], "close", waits[i] != "bare" && waits[i] != "box")
            end_row(waits[i], "break", waits[i] != "box")
            end_row(waits[i], "no", 0)
            end_row(waits[i], "key", 0)
        }
        if (ends == 0) printf "(ENDS=0: only the ends of the runs that took readings)\n"
        if (index(" " measured " ", " box ")) printf "(with the error box open the process ends once the box is answered, whatever came meanwhile: no goal)\n"

        for (i = 1; i < nw; i++) threads("program, " label[waits[i]], waits[i] ".program")
        threads("bare freeglut", "bare.bare")
    }' "$work/medians"
