#!/usr/bin/env bash
# Full screen and window sizes, end to end on X servers (Xvfb) with a window
# manager (openbox: on X11, full screen is the window manager's to give):
#   - a 1920x1080 screen: --fullscreen --mode 640x480 leaves the screen at
#     1920x1080 before, during and after, and the picture fills the screen;
#     Alt+Enter and F11 go to a window of the show's size and back, the show
#     running on;
#   - a 1280x1024 screen: a 1280x720 picture in the middle, black above and below;
#   - --mode 1280x720 --windowed: moved, then F11 and Alt+Enter there and
#     back twice, the window comes back where it was; resized (xdotool): the
#     picture stays 16:9 and undistorted, black bars where the window's shape
#     differs;
#   - a fatal error in full screen leaves the screen as it was;
#   - frames captured full screen are the window's (offscreen driver).
# A picture is where it should be when the bars around it are black to the
# pixel and its outermost rows and columns are drawn (the film grain leaves
# no pixel of the show's picture black).
#   $1: the quarrymoth executable
#   QUARRYMOTH_SHOTS: a directory to keep the screenshots in
set -u
exe=${1:?usage: window_e2e.sh path/to/quarrymoth}
dir=$(cd "$(dirname "$exe")" && pwd)
asan_runtime=$(ldd "$exe" 2>/dev/null | awk '/libasan\.so/ {print $3; exit}')
shim_preload=${asan_runtime:+$asan_runtime:}$dir/gl_driver_shim.so
for tool in Xvfb openbox xdotool import convert xdpyinfo xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/install-deps installs it)"
        exit 1
    fi
done
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
failures=0
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    # Only the processes started here: a bare wait would also wait for
    # anything else still running in the background.
    [ ${#pids[@]} -eq 0 ] || wait "${pids[@]}" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
log() { echo "  ($SECONDS s) $*"; }

# An X server of the given size with a window manager; sets DISPLAY.
source "$(dirname "$0")/../support/x_screen.sh"
start_screen() {
    local size=$1 waited=0
    x_screen_start "$size"
    pids+=("$xvfb_pid")
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && [ "$waited" -lt 300 ]; do
        sleep 0.2
        waited=$((waited + 1))
    done
    if [ "$waited" -ge 300 ]; then fail "no window manager on the $size screen"; cat "$work/openbox.log"; fi
    log "screen $size on $DISPLAY"
}

screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }

expect_screen() {
    local what=$1 size=$2 now
    now=$(screen_size)
    if [ "$now" = "$size" ]; then pass "$what: the screen is $now"; else fail "$what: the screen is $now, not $size"; fi
}

# The show window's client area, "WIDTHxHEIGHT".
window_size() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# Waits (up to 60 s) for the window to take a size.
wait_window_size() {
    local win=$1 size=$2 waited=0
    while [ "$(window_size "$win")" != "$size" ] && [ "$waited" -lt 300 ]; do sleep 0.2; waited=$((waited + 1)); done
    [ "$(window_size "$win")" = "$size" ]
}

# The share of pure black pixels in a region (ImageMagick geometry) of a picture.
black_share() {
    convert "$1" -crop "$2" +repage -fill white +opaque black -format "%[fx:1-mean]" info:
}
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }

# The show's picture in a drawable of w x h: the largest centred 16:9 area,
# "x y width height" from the lower left, as the program computes it.
letterbox() {
    awk -v w="$1" -v h="$2" 'BEGIN {
        tall = 9.0 * w / (16.0 * h)
        if (tall <= 1) print 0, int(h * (1 - tall) * 0.5 + 1e-9), w, int(h * tall + 1e-9)
        else { wide = 16.0 * h / (9.0 * w); print int(w * (1 - wide) * 0.5 + 1e-9), 0, int(w * wide + 1e-9), h }
    }'
}

# Whether screenshot $1 (W x H) has the picture exactly at the rectangle
# x y w h (from the lower left), black everywhere around it. Prints what is wrong.
picture_at() {
    local shot=$1 W=$2 H=$3 x=$4 y=$5 w=$6 h=$7
    local top=$((H - y - h)) bottom=$((H - y - 1)) right=$((x + w - 1)) ok=0 share
    check_black() {
        share=$(black_share "$shot" "$1")
        if below "$share" 0.9999; then echo "  not black: $2 ($1, black share $share)"; ok=1; fi
    }
    check_drawn() {
        share=$(black_share "$shot" "$1")
        if ! below "$share" 0.05; then echo "  not drawn: $2 ($1, black share $share)"; ok=1; fi
    }
    [ "$top" -gt 0 ] && check_black "${W}x${top}+0+0" "the bar above"
    [ "$bottom" -lt $((H - 1)) ] && check_black "${W}x$((H - 1 - bottom))+0+$((bottom + 1))" "the bar below"
    [ "$x" -gt 0 ] && check_black "${x}x${H}+0+0" "the bar on the left"
    [ "$right" -lt $((W - 1)) ] && check_black "$((W - 1 - right))x${H}+$((right + 1))+0" "the bar on the right"
    check_drawn "${w}x1+${x}+${top}" "the picture's top row"
    check_drawn "${w}x1+${x}+${bottom}" "the picture's bottom row"
    check_drawn "1x${h}+${x}+${top}" "the picture's left column"
    check_drawn "1x${h}+${right}+${top}" "the picture's right column"
    return $ok
}

# Screenshot $2 of window $1 (or "root"), in ImageMagick's own cache format:
# the checks read it several times.
shot() { timeout 60 import -window "$1" "$2" 2>/dev/null; }

keep_shot() { [ -n "${QUARRYMOTH_SHOTS:-}" ] && mkdir -p "$QUARRYMOTH_SHOTS" && convert "$1" "$QUARRYMOTH_SHOTS/$2"; }

# Checks that the show's picture sits at its letterbox in a window (or the
# root) of size WxH, waiting (up to 120 s: loading, the pause before the
# music) until it does: the one wait for the show to be on screen.
expect_picture() {
    local what=$1 win=$2 size=$3 name=$4 W=${3%x*} H=${3#*x} report waited=0
    local rect
    rect=$(letterbox "$W" "$H")
    while :; do
        shot "$win" "$work/shot.mpc"
        if report=$(picture_at "$work/shot.mpc" "$W" "$H" $rect); then
            pass "$what: the picture at ($rect) of $size"
            keep_shot "$work/shot.mpc" "$name"
            return
        fi
        if [ "$waited" -ge 60 ] || ! kill -0 "$show" 2>/dev/null; then
            fail "$what: the picture is not at ($rect) of $size"
            echo "$report"
            keep_shot "$work/shot.mpc" "$name"
            return
        fi
        sleep 2
        waited=$((waited + 1))
    done
}

# Starts the show in the background ($show) and waits for its window ($win).
start_show() {
    "$exe" --no-dialog "$@" >"$work/out" 2>"$work/err" &
    show=$!
    log "started: $*"
    win=$(timeout 120 xdotool search --sync --onlyvisible --name Quarrymoth 2>/dev/null | head -n1)
    if [ -z "$win" ]; then fail "no show window for $*"; cat "$work/err"; return 1; fi
}

stop_show() {
    local what=$1
    if ! kill -0 "$show" 2>/dev/null; then fail "$what: the show ended early"; cat "$work/err"; wait "$show"; return; fi
    kill -TERM "$show"
    wait "$show"
    local rc=$?
    if [ "$rc" -eq 0 ]; then pass "$what: quits with 0"; else fail "$what: exit $rc"; cat "$work/err"; fi
}

press() {
    timeout 30 xdotool windowactivate --sync "$win" >/dev/null 2>&1
    timeout 30 xdotool key "$1"
}

# --- a 1920x1080 screen: full screen at 640x480, toggled ----------------------
start_screen 1920x1080
expect_screen "before the show" 1920x1080
if start_show --fullscreen --mode 640x480 --start 14.5; then
    expect_picture "full screen 640x480 on 1920x1080" root 1920x1080 fullscreen-1920x1080.png
    expect_screen "during the show" 1920x1080
    press alt+Return
    if wait_window_size "$win" 640x480; then pass "Alt+Enter: a window of the show's size"; else fail "Alt+Enter: window $(window_size "$win")"; fi
    expect_picture "windowed after Alt+Enter" "$win" 640x480 toggled-window.png
    press F11
    if wait_window_size "$win" 1920x1080; then pass "F11: full screen again"; else fail "F11: window $(window_size "$win")"; fi
    expect_picture "full screen after F11" root 1920x1080 toggled-fullscreen.png
    expect_screen "after toggling" 1920x1080
    stop_show "full screen on 1920x1080"
fi
expect_screen "after the show" 1920x1080

# A fatal error once the full-screen window is open: the screen stays.
env LD_PRELOAD="$shim_preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_multitexture \
    timeout 120 "$exe" --no-dialog --fullscreen --mode 800x600 >/dev/null 2>"$work/err"
rc=$?
if [ "$rc" -eq 1 ] && grep -q "GL_ARB_multitexture" "$work/err"; then pass "fatal error in full screen: exit 1"; else fail "fatal error: exit $rc"; cat "$work/err"; fi
expect_screen "after the fatal error" 1920x1080

# --- a window at 1280x720, resized --------------------------------------------
mode=1280x720
if start_show --windowed --mode "$mode" --start 22.5; then
    expect_picture "window $mode" "$win" "$mode" "window-$mode.png"
    # Moved off the corner, then F11 and Alt+Enter there and back, twice:
    # the window comes back where it was (within a pixel) at its size.
    xdotool windowmove "$win" 200 150
    sleep 1
    before=$(window_place "$win")
    for k in F11 alt+Return alt+Return F11; do
        press "$k"
        wait_window_size "$win" 1920x1080 || fail "$k: no full screen ($(window_size "$win"))"
        press "$k"
        wait_window_size "$win" "$mode" || fail "$k: not back to $mode ($(window_size "$win"))"
    done
    sleep 1
    after=$(window_place "$win")
    if same_place "$before" "$after"; then pass "full screen and back twice: the window is back at $before"
    else fail "full screen and back twice: the window was at $before, is at $after"; fi
    for size in 1000x700 1400x600 640x640; do
        xdotool windowsize "$win" "${size%x*}" "${size#*x}"
        if wait_window_size "$win" "$size"; then
            expect_picture "window resized to $size" "$win" "$size" "window-$size.png"
        else
            fail "the window did not take $size: $(window_size "$win")"
        fi
    done
    expect_screen "with a resized window" 1920x1080
    stop_show "resized window"
fi

# --- a 1280x1024 screen ----------------------------------------------------------
start_screen 1280x1024
if start_show --fullscreen --mode 640x480 --start 1; then
    expect_picture "full screen 640x480 on 1280x1024" root 1280x1024 fullscreen-1280x1024.png
    expect_screen "during the show" 1280x1024
    stop_show "full screen on 1280x1024"
fi
expect_screen "after the show" 1280x1024

# --- frames captured full screen --------------------------------------------------
# The offscreen driver's full screen is 1024x768: the show draws 640x480 frames
# on its off-screen target (or, with FSAA, in the lower left of the
# multisampled back buffer), and the capture reads them there.
capture() {
    local out=$1; shift
    SDL_VIDEODRIVER=offscreen timeout 300 "$exe" --capture "$out" --from 12 --to 12.03 "$@" >/dev/null 2>"$work/err"
    local rc=$?
    [ "$rc" -eq 0 ] || { fail "--capture $*: exit $rc"; cat "$work/err"; }
}
# Frames of two captures: "same" byte for byte, or "close" (no channel more than 1% apart).
expect_frames() {
    local what=$1 how=$2 a=$3 b=$4 n=0 bad=0 f
    for f in "$a"/*.bmp; do
        n=$((n + 1))
        if [ "$how" = same ]; then
            cmp -s "$f" "$b/$(basename "$f")" || bad=$((bad + 1))
        else
            [ "$(compare -metric AE -fuzz 1% "$f" "$b/$(basename "$f")" null: 2>&1)" = 0 ] || bad=$((bad + 1))
        fi
    done
    if [ "$n" -gt 0 ] && [ "$bad" -eq 0 ]; then pass "$what: $n frames $how"; else fail "$what: $bad of $n frames differ"; fi
}
capture "$work/windowed" --windowed
capture "$work/fullscreen" --fullscreen
expect_frames "captured full screen (the off-screen target) and in a window" same "$work/windowed" "$work/fullscreen"
capture "$work/windowed-fsaa" --windowed --fsaa
capture "$work/fullscreen-fsaa" --fullscreen --fsaa
expect_frames "captured with FSAA full screen (the back buffer) and in a window" close \
    "$work/windowed-fsaa" "$work/fullscreen-fsaa"

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
