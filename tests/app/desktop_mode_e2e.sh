#!/usr/bin/env bash
# --mode desktop on a private 1920x1080 Xvfb screen: the show renders at the
# screen's own size, windowed and full screen (--stats prints the render size
# and the render target on stderr at start-up), and its window has that size.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: desktop_mode_e2e.sh path/to/quarrymoth}

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
work=$(mktemp -d)
xvfb_pid="" pid=""

failures=0

source "$(dirname "$0")/../support/x_screen.sh"
trap x_screen_stop EXIT
x_screen_start 1920x1080

# wait_render_size SECONDS: sets $rendered to the "WxH" the program says it
# renders at (its --stats line, written once the window and the driver are
# known); fails when it does not come in time or the program has ended.
wait_render_size() {
    rendered=""
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        rendered=$(sed -n 's/^quarrymoth: rendering at \([0-9]*x[0-9]*\),.*/\1/p' "$work/err" | head -n 1)
        [ -n "$rendered" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# check WHAT ARGS...: the show started with ARGS renders at 1920x1080 in a
# 1920x1080 window and ends with 0 on SIGINT.
check() {
    local what=$1 failures_before=$failures
    shift
    : >"$work/err"
    "$exe" --no-dialog --stats "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    if ! wait_render_size 60; then
        fail "$what: no render size reported"
    elif [ "$rendered" != 1920x1080 ]; then
        fail "$what: renders at $rendered, expected 1920x1080"
    fi
    grep -q 'render target 1536x864' "$work/err" || fail "$what: render target is not 1536x864"
    local window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name 'Tarnfest 2005 Invitation' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "$what: no show window"
    else
        local size
        size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
        [ "$size" = 1920x1080 ] || fail "$what: window $size, expected 1920x1080"
    fi
    # SIGINT ends the show once its loading is done: on a loaded machine that
    # can take a while.
    kill -INT "$pid" 2>/dev/null
    finish 90
    [ "$rc" = 0 ] || fail "$what: exit $rc after SIGINT"
    [ "$failures" -eq "$failures_before" ] && echo "ok: $what: 1920x1080, render target 1536x864"
}

check "--windowed --mode desktop" --windowed --mode desktop
check "--fullscreen --mode=desktop" --fullscreen --mode=desktop

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
