#!/usr/bin/env bash
# A quiet terminal: the profiling timers' lines ("<name> in <seconds>s") are
# printed only with --timers. A stretch of the point-cloud section, where the
# particle draws time three blocks a frame, captured frame by frame: without
# the switch not one timer line, with it the loading line and the particle
# lines of every frame.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: timers_e2e.sh path/to/quarrymoth}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; echo "--- stderr:"; tail -n 20 "$work/err"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

timer_line='^[A-Za-z_]+ in [0-9]+\.[0-9]{4}s$'
# Patterns 11 to 11.1 of the cloud section at 25 frames per second: 18 frames.
frames=18

# capture ARGS...: the stretch into a fresh directory; the run must end by
# itself with 0 (the limit only catches a hang).
capture() {
    rm -rf "$work/frames"
    timeout 300 "$exe" --capture "$work/frames" --from 11 --to 11.1 "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    local written
    written=$(find "$work/frames" -name 'prk*.bmp' 2>/dev/null | wc -l)
    [ "$rc" -eq 0 ] && [ "$written" -eq "$frames" ] && return 0
    fail "capture $*: exit $rc, $written of $frames frames"
    return 1
}

if capture; then
    n=$(grep -cE "$timer_line" "$work/err")
    if [ "$n" -eq 0 ]; then pass "without --timers: no timer line"; else fail "without --timers: $n timer lines"; fi
fi

if capture --timers; then
    precalc=$(grep -cE '^precalc in [0-9]+\.[0-9]{4}s$' "$work/err")
    [ "$precalc" -eq 1 ] || fail "--timers: $precalc \"precalc in\" lines, expected 1"
    for name in glDrawElements wtf varnRadixsort; do
        n=$(grep -cE "^$name in [0-9]+\.[0-9]{4}s$" "$work/err")
        [ "$n" -ge "$frames" ] || fail "--timers: $n \"$name in\" lines over $frames frames"
    done
    [ "$failures" -eq 0 ] && pass "--timers: the loading line and $(grep -cE "$timer_line" "$work/err") timer lines"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
