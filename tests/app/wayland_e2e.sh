#!/usr/bin/env bash
# The program on a real Wayland compositor: weston with its X11 backend on a
# private Xvfb screen (1280x1024 pixels), at output scales 1 and 2, with its
# XWayland server, driven by xdotool through the X screen and photographed
# there. Two sessions:
#   native   GTK and SDL both on Wayland (the driver rule picks SDL's Wayland
#            driver: weston offers a seat and xdg-shell, libdecor decorates);
#   mixed    the common desktop default: GTK on Wayland, SDL on X11 through
#            XWayland (SDL_VIDEODRIVER=x11).
# At each scale:
#   - the dialog appears and takes the keyboard: Escape exits 0 and nothing
#     loads; Enter starts the show, which fills the output (no desktop pixel
#     left); Escape then exits 0 (native and mixed);
#   - a fatal error (a picture missing from a scratch copy of data/): the
#     error box waits for its answer, Enter gives the fatal exit code; SIGTERM
#     with the box open ends the program within 2 s with the fatal code;
#   - --mode desktop renders at the output's pixels, and the drawable has them;
#   - a 640x480 window has a 640x480-pixel drawable, black opaque bars over
#     the white desktop; F11 fills the output and F11 gives the 640x480
#     drawable back; the same with --fsaa, where Escape ends the show;
#   - full screen switched by the compositor (XWayland window), then one F11,
#     returns to the window; the XWayland window resized keeps black opaque
#     bars beside the picture.
# A compositor without a seat (weston's headless backend): without an X
# display the show plays on Wayland, one line saying keys will not work; with
# one the show on X11. Faults: weston killed under a show on Wayland, and its
# XWayland killed under a show on X11: one line each and the fatal code.
# Then, with openbox on the same Xvfb screen instead of weston, the FSAA
# window answers Escape and F11, and follows a full screen the window manager
# switched.
#   $1: the quarrymoth executable
#   QUARRYMOTH_SHOTS: a directory to keep the screenshots in
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program wayland_e2e "${1:-}"
for tool in Xvfb weston openbox xdotool xdpyinfo xwininfo import convert cc; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES GDK_BACKEND
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
xvfb_pid="" weston_pid="" pid="" openbox_pid=""
source "$(dirname "$0")/../support/x_screen.sh"
source "$(dirname "$0")/../support/weston_screen.sh"
cleanup() {
    if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null; fi
    weston_stop
    x_screen_stop
}
trap cleanup EXIT
pass() { echo "ok: $*"; }
log() { echo "  ($SECONDS s) $*"; }

if ! cc -o "$work/net_wm_fullscreen" "$(dirname "$0")/../support/net_wm_fullscreen.c" -lX11; then
    echo "FAIL: cannot build the full-screen helper"
    exit 1
fi

# Everything of the build's data but one picture, for the fatal error.
missing=stars.jpg
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
rm -f "$work/run/data/$missing"

x_screen_start 1280x1024
W=1280 H=1024

# The program in the background ($pid) with the session's display
# variables: SESSION native or mixed, then the program and its arguments.
# Message boxes only where $boxes is 1.
boxes=0
start() {
    local session=$1
    shift
    : >"$work/err"
    if [ "$boxes" = 1 ]; then unset QUARRYMOTH_NO_MESSAGE_BOXES; else export QUARRYMOTH_NO_MESSAGE_BOXES=1; fi
    DISPLAY=$x_screen xdotool mousemove $((W - 1)) $((H - 1))
    if [ "$session" = mixed ]; then
        DISPLAY=$xwayland_display SDL_VIDEODRIVER=x11 "$@" >"$work/out" 2>"$work/err" &
    else
        DISPLAY=$xwayland_display "$@" >"$work/out" 2>"$work/err" &
    fi
    pid=$!
}
key() { DISPLAY=$x_screen xdotool key "$@"; }
shot() { DISPLAY=$x_screen timeout 60 import -window root "$1" 2>/dev/null; }
keep_shot() { [ -n "${QUARRYMOTH_SHOTS:-}" ] && mkdir -p "$QUARRYMOTH_SHOTS" && convert "$1" "$QUARRYMOTH_SHOTS/$2"; }
# share_of COLOUR FILE: the share of the screen's pixels of exactly that colour.
share_of() { convert "$2" -alpha off +transparent "$1" -alpha extract -format "%[fx:mean]" info:; }
count_of() { awk -v s="$(share_of "$1" "$2")" -v n=$((W * H)) 'BEGIN {printf "%d", s * n + 0.5}'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }

lines() { wc -l <"$work/err"; }

# wait_screen WHAT SECONDS [LEAST]: until less than WHAT of the screen is
# white desktop (a share), and at least LEAST, photographed to
# $work/shot.png; 1 when it never is.
wait_screen() {
    local deadline=$((SECONDS + $2)) white
    while [ "$SECONDS" -lt "$deadline" ]; do
        shot "$work/shot.png"
        white=$(share_of white "$work/shot.png")
        below "$white" "$1" && ! below "$white" "${3:-0}" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
    return 1
}

# wait_answering TEXT SECONDS: wait_stderr, answering with Enter the warning
# box the program shows on its way where the GL has no swap control
# (XWayland's software GL): whenever the warning is the last line and the
# program sits idle, waiting for the answer (a slow machine may map the box
# after the first Enter).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
wait_answering() {
    local deadline=$((SECONDS + $2)) before
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -qF -- "$1" "$work/err" && return 0
        if tail -n 1 "$work/err" | grep -q "WGL_EXT_swap_control"; then
            before=$(cpu_ticks)
            sleep 1
            if [ "$(cpu_ticks)" = "$before" ] && tail -n 1 "$work/err" | grep -q "WGL_EXT_swap_control"; then
                key Return
                sleep 1
            fi
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A window titled with the show's title on XWayland: SDL on X11.
on_xwayland() { DISPLAY=$xwayland_display xdotool search --name "Quarrymoth" 2>/dev/null | head -n 1; }

dialog_cases() {
    local s=$1 session=$2 boxes=1
    log "$session, scale $s: the dialog, Escape"
    start "$session" "$exe" --timers
    if wait_screen 0.99 60 0.5; then
        [ "$session" = native ] && keep_shot "$work/shot.png" "wayland_dialog_scale$s.png"
        sleep 0.5
        key Escape
        finish 20
        [ "$rc" = 0 ] && pass "$session, scale $s: Escape in the dialog: exit 0" || fail "$session, scale $s: Escape in the dialog: exit $rc"
        grep -q "precalc in" "$work/err" && fail "$session, scale $s: Escape in the dialog loaded the show"
    else
        fail "$session, scale $s: no dialog on the screen"
        finish 1
    fi

    log "$session, scale $s: the dialog, Enter, full screen"
    start "$session" "$exe" --timers --stats
    if wait_screen 0.99 60 0.5; then
        sleep 0.5
        key Return
        if wait_answering "precalc in" 60; then
            pass "$session, scale $s: Enter in the dialog started the show"
            # Full screen at the dialog's 640x480: the output is covered, no desktop left.
            if wait_screen 0.0001 60; then
                pass "$session, scale $s: full screen covers the output"
                if [ "$session" = native ] && [ -n "${QUARRYMOTH_SHOTS:-}" ]; then
                    # For the record: once the show's picture (not the loading frame) is up.
                    for _ in $(seq 60); do
                        shot "$work/shot.png"
                        below "$(share_of black "$work/shot.png")" 0.6 && break
                        sleep 0.5
                    done
                    keep_shot "$work/shot.png" "wayland_fullscreen_scale$s.png"
                fi
            else
                fail "$session, scale $s: full screen leaves $(share_of white "$work/shot.png") of the desktop"
            fi
            local x11
            x11=$(on_xwayland)
            if [ "$session" = native ]; then
                [ -z "$x11" ] && pass "native: the show's window is on Wayland" || fail "native: the show's window is on XWayland"
            else
                [ -n "$x11" ] && pass "mixed: the show's window is on XWayland" || fail "mixed: no show window on XWayland"
            fi
            key Escape
            finish 30
            [ "$rc" = 0 ] && pass "$session, scale $s: Escape in the show: exit 0" || fail "$session, scale $s: Escape in the show: exit $rc"
        else
            fail "$session, scale $s: Enter in the dialog did not start the show"
            finish 1
        fi
    else
        fail "$session, scale $s: no dialog on the screen"
        finish 1
    fi
}

box_cases() {
    local s=$1 session=$2 boxes=1
    log "$session, scale $s: the fatal box, Enter"
    start "$session" "$work/run/quarrymoth" --no-dialog --windowed
    if wait_answering "data/$missing not found" 60 && sleep 1 && kill -0 "$pid" 2>/dev/null; then
        pass "$session, scale $s: the error box waits for its answer"
        shot "$work/shot.png"
        [ "$session" = native ] && keep_shot "$work/shot.png" "wayland_box_scale$s.png"
        key Return
        finish 20
        [ "$rc" = "$fatal_code" ] && pass "$session, scale $s: Enter in the error box: exit $rc" ||
            fail "$session, scale $s: Enter in the error box: exit $rc, expected $fatal_code"
    else
        fail "$session, scale $s: no error box waited"
        finish 1
    fi

    log "$session, scale $s: the fatal box, SIGTERM"
    start "$session" "$work/run/quarrymoth" --no-dialog --windowed
    if wait_answering "data/$missing not found" 60 && sleep 1 && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        finish 2
        [ "$rc" = "$fatal_code" ] && pass "$session, scale $s: SIGTERM with the error box open: exit $rc within 2 s" ||
            fail "$session, scale $s: SIGTERM with the error box open: exit $rc, expected $fatal_code within 2 s"
    else
        fail "$session, scale $s: no error box waited"
        finish 1
    fi
}

# window_cases SCALE SESSION [--fsaa]
window_cases() {
    local s=$1 session=$2 extra=${3:-} what="$2, scale $1${3:+ $3}" from
    log "$what: --mode desktop"
    start "$session" "$exe" --no-dialog --fullscreen --mode desktop --stats $extra
    # XWayland's screen is the output's logical size; native Wayland has the pixels.
    local full=${W}x$H
    [ "$session" = mixed ] && full=$(DISPLAY=$xwayland_display xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    if wait_stderr "rendering at $full, render target" 60 && wait_stderr "drawable $full, rendering at $full" 60; then
        pass "$what: --mode desktop renders at $full and the drawable has it"
    else
        fail "$what: --mode desktop does not render at $full into a drawable of $full"
    fi
    key Escape
    finish 30
    [ "$rc" = 0 ] || fail "$what: Escape in the show: exit $rc"

    log "$what: a 640x480 window, F11 and back"
    start "$session" "$exe" --no-dialog --windowed --mode 640x480 --stats $extra
    if wait_stderr "drawable 640x480, rendering at 640x480" 60; then
        pass "$what: the 640x480 window has a 640x480-pixel drawable"
        # The 16:9 picture leaves 60 rows above and below: black to the pixel
        # (a see-through bar over the white desktop would be grey).
        sleep 1
        shot "$work/shot.png"
        local black
        black=$(count_of black "$work/shot.png")
        [ "$black" -ge $((2 * 640 * 60 * 99 / 100)) ] && pass "$what: black, opaque bars ($black black pixels)" ||
            fail "$what: only $black black pixels, the bars need $((2 * 640 * 60))"
        [ "$session" = native ] && [ -z "$extra" ] && keep_shot "$work/shot.png" "wayland_window_scale$s.png"
        from=$(lines)
        key F11
        if wait_stderr "drawable $full, rendering at 640x480" 30 "$from"; then
            pass "$what: F11 fills the output"
            from=$(lines)
            key F11
            wait_stderr "drawable 640x480, rendering at 640x480" 30 "$from" &&
                pass "$what: F11 gives the 640x480-pixel drawable back" || fail "$what: F11 did not give the window back"
            [ "$session" = mixed ] && resized "$what"
        else
            fail "$what: F11 did not fill the output"
        fi
    else
        fail "$what: no 640x480-pixel drawable"
    fi
    key Escape
    finish 30
    [ "$rc" = 0 ] && pass "$what: Escape ends the show" || fail "$what: Escape in the show: exit $rc"
}

# resized WHAT: the XWayland window resized to 600x250 output pixels (in
# XWayland's points at scale s): the 16:9 picture in the middle, black opaque
# bars at the sides over the white desktop.
resized() {
    local win from black w=$((600 / s)) h=$((250 / s))
    local bars=$(((w - h * 16 / 9) * h * s * s))
    win=$(on_xwayland)
    from=$(lines)
    DISPLAY=$xwayland_display xdotool windowmove "$win" 20 20 windowsize "$win" "$w" "$h"
    if wait_stderr "drawable ${w}x$h, rendering at 640x480" 30 "$from"; then
        sleep 1
        shot "$work/shot.png"
        black=$(count_of black "$work/shot.png")
        # The compositor's upscaling of XWayland's window at scale 2 blends
        # the bars' inner edges with the picture: a few columns less.
        [ "$black" -ge $((bars * 95 / 100)) ] && pass "$1: resized to ${w}x$h, black opaque bars at the sides" ||
            fail "$1: resized to ${w}x$h, only $black black pixels, the bars need $bars"
        keep_shot "$work/shot.png" "wayland_resized_scale$s.png"
    else
        fail "$1: the window was not resized to ${w}x$h"
    fi
}

# compositor_toggle SCALE SESSION-LABEL DISPLAY FULL-SIZE [ARGS...]: full
# screen switched by the window manager, then one F11 returns to the window.
compositor_toggle() {
    local s=$1 what=$2 display=$3 full=$4 from win
    shift 4
    log "$what: full screen switched by the desktop, then F11"
    start "$@"
    if wait_stderr "drawable 640x480, rendering at 640x480" 60; then
        win=$(DISPLAY=$display xdotool search --name "Quarrymoth" | head -n 1)
        from=$(lines)
        DISPLAY=$display "$work/net_wm_fullscreen" "$win"
        if wait_stderr "drawable $full, rendering at 640x480" 30 "$from"; then
            sleep 0.5
            from=$(lines)
            key F11
            wait_stderr "drawable 640x480, rendering at 640x480" 30 "$from" &&
                pass "$what: one F11 returns to the window" || fail "$what: one F11 did not return to the window"
        else
            fail "$what: the desktop's full screen did not come"
        fi
    else
        fail "$what: no 640x480-pixel drawable"
    fi
    key Escape
    finish 30
    [ "$rc" = 0 ] || fail "$what: Escape in the show: exit $rc"
}

# display_lost WHAT SESSION: the show in a 640x480 window on the session's
# display, then the process `victim` names killed under it: one line says
# so, and the program ends with the fatal code, never a hang or a crash.
display_lost() {
    local what=$1 session=$2 before said
    log "$what"
    start "$session" "$exe" --no-dialog --windowed --mode 640x480 --stats
    if ! wait_stderr "drawable 640x480, rendering at 640x480" 120; then
        fail "$what: the show did not start"
        kill -9 "$pid" 2>/dev/null
        finish 10
        return
    fi
    sleep 1
    before=$(lines)
    kill -9 "$(victim)"
    finish 60
    said=$(tail -n +$((before + 1)) "$work/err")
    if [ "$rc" = "$fatal_code" ] && [ "$(grep -c . <<<"$said")" = 1 ] && grep -q "went away; the show ends" <<<"$said"; then
        pass "$what: one line, exit $rc ($said)"
    else
        fail "$what: exit $rc, expected $fatal_code with one line; it said: $said"
    fi
}

for s in 1 2; do
    weston_start "$s"
    dialog_cases "$s" native
    dialog_cases "$s" mixed
    box_cases "$s" native
    [ "$s" = 1 ] && box_cases "$s" mixed
    window_cases "$s" native
    window_cases "$s" native --fsaa
    window_cases "$s" mixed
    xfull=$(DISPLAY=$xwayland_display xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    compositor_toggle "$s" "mixed, scale $s" "$xwayland_display" "$xfull" mixed "$exe" --no-dialog --windowed --mode 640x480 --stats
    weston_stop
done

# Faults: the compositor killed under a show on Wayland, and XWayland gone
# under a show on it (the compositor lives on).
victim() { echo "$weston_pid"; }
weston_start 1
display_lost "the compositor killed mid-show" native
wait "$weston_pid" 2>/dev/null
weston_pid=""
weston_start 1
victim() { pgrep -P "$weston_pid" -x Xwayland | head -n 1; }
display_lost "XWayland gone mid-show" mixed
weston_stop

log "a compositor without a seat (weston's headless backend)"
weston_headless
start native env -u DISPLAY "$exe" --no-dialog --windowed --timers
if wait_stderr "precalc in" 120 && kill -0 "$pid" 2>/dev/null; then
    said=$(grep -c "offers no seat" "$work/err")
    kill -TERM "$pid"
    finish 30
    if [ "$rc" = 0 ] && [ "$said" = 1 ] && grep -q "keys will not work" "$work/err"; then
        pass "no seat, no X display: the show plays on Wayland, one line says keys will not work"
    else
        fail "no seat, no X display: exit $rc after SIGTERM, $said line(s) on the seat"
    fi
else
    finish 30
    fail "no seat, no X display: the show did not play (exit $rc)"
    cat "$work/err"
fi
start native env DISPLAY="$x_screen" "$exe" --no-dialog --windowed --mode 640x480 --stats
if wait_stderr "drawable 640x480, rendering at 640x480" 60 &&
    DISPLAY=$x_screen xdotool search --name "Quarrymoth" >/dev/null 2>&1; then
    pass "no seat: the show's window is on the X display"
else
    fail "no seat: no show window on the X display"
fi
kill -TERM "$pid"
finish 30
[ "$rc" = 0 ] || fail "no seat, on X11: SIGTERM gave exit $rc"
weston_stop

log "X11 with openbox"
unset WAYLAND_DISPLAY
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xwayland_display=$x_screen
window_cases 1 "x11" --fsaa
compositor_toggle 1 "x11 --fsaa" "$x_screen" "${W}x$H" x11 "$exe" --no-dialog --windowed --mode 640x480 --stats --fsaa

[ "$failures" -eq 0 ] || exit 1
