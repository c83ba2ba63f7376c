# Sourced by the end-to-end scripts that run the program on an X screen of
# their own. After sourcing:
#   x_screen_start [WIDTHxHEIGHT]
#                      starts Xvfb (1280x1024 unless given, 24 bits) on the
#                      first free display number and exports DISPLAY; sets
#                      xvfb_pid (the caller kills it on exit); needs the
#                      scratch directory $work; ends the script with FAIL when
#                      Xvfb does not start (after killing that Xvfb)
#   finish SECONDS     waits for the program started in the background as $pid;
#                      sets rc to its exit code, or to "timeout" after killing
#                      it when SECONDS pass; clears pid
#   wait_stderr TEXT SECONDS [AFTER]
#                      waits until the program's stderr holds TEXT
#   x_screen_stop      kills the program ($pid, when set) and Xvfb, removes
#                      $work: the scripts' EXIT trap, or part of it
#   fail TEXT          says FAIL with the program's stderr ($work/err) and
#                      counts it in $failures (unless the script has its own)
#   window_place ID    where window ID's client area is on $DISPLAY's screen:
#                      "X,Y" of its top left corner
#   same_place A B     0 when two places "X,Y" are at most a pixel apart on
#                      each axis

x_screen_start() {
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    # Until Xvfb has written its display number or ended.
    local display="" state="" started=$SECONDS
    for _ in $(seq 600); do
        display=$(sed -n '1{/^[0-9][0-9]*$/p}' "$work/display" 2>/dev/null)
        [ -n "$display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { state="it ended"; break; }
        sleep 0.1
    done
    if [ -z "$display" ]; then
        echo "FAIL: Xvfb did not start (${state:-still running} after $((SECONDS - started)) s; display file:" \
            "'$(od -An -c "$work/display" 2>&1 | tr -s ' ' | head -c 80)')"
        cat "$work/xvfb.log"
        # Gone before the caller's EXIT trap, which may wait for its children.
        { kill -9 "$xvfb_pid" && wait "$xvfb_pid"; } 2>/dev/null
        xvfb_pid=""
        exit 1
    fi
    export DISPLAY=:$display
    echo "Xvfb on $DISPLAY"
}

finish() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            { kill -9 "$pid" && wait "$pid"; } 2>/dev/null
            pid=""
            rc=timeout
            return
        fi
        sleep 0.1
    done
    wait "$pid" 2>/dev/null
    rc=$?
    pid=""
}

# wait_stderr TEXT SECONDS [AFTER]: until the program's stderr ($work/err)
# holds TEXT (on a line after line AFTER); 1 when it does not in time or the
# program ($pid) ended.
wait_stderr() {
    local deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        tail -n +$((${3:-0} + 1)) "$work/err" | grep -qF -- "$1" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

x_screen_stop() {
    if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null; fi
    if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$work"
}

declare -F fail >/dev/null || fail() {
    echo "FAIL: $*"
    echo "--- program stderr:"
    cat "$work/err" 2>/dev/null
    failures=$((failures + 1))
}

window_place() {
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'
}
same_place() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (split(a, p, ",") != 2 || split(b, q, ",") != 2 || p[1] == "" || q[1] == "") exit 1
        exit !((p[1] - q[1]) ^ 2 <= 1 && (p[2] - q[2]) ^ 2 <= 1)
    }'
}

# wait_window REGEX SECONDS: sets $window to a viewable window whose name
# matches; fails when none comes in time or the program ($pid) has ended.
wait_window() {
    window=""
    local deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
