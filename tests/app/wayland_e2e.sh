#!/usr/bin/env bash
# The program on a real Wayland compositor: weston with its X11 backend on a
# private Xvfb screen (1280x1024 pixels), at output scales 1 and 2, with its
# XWayland server, driven by xdotool through the X screen and photographed
# there, with the cases of tests/support/wayland_cases.sh. Three sessions:
#   native   GTK and SDL both on Wayland (the driver rule picks SDL's Wayland
#            driver: weston offers a seat and xdg-shell, libdecor decorates);
#   wayland  the same with SDL_VIDEODRIVER=wayland set by the user;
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
#     the white desktop; F11 and Alt+Enter fill the output and give the
#     640x480 drawable back, twice; the same with --fsaa and in the wayland
#     session (where SDL 2's --mode desktop has logical pixels at scale 2);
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
for tool in Xvfb weston openbox xdotool xdpyinfo xwininfo xsetroot xmessage import convert cc; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES GDK_BACKEND
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
xvfb_pid="" weston_pid="" pid="" openbox_pid=""
source "$(dirname "$0")/../support/x_screen.sh"
source "$(dirname "$0")/../support/weston_screen.sh"
source "$(dirname "$0")/../support/wayland_cases.sh"
cleanup() {
    if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null; fi
    weston_stop
    x_screen_stop
}
trap cleanup EXIT

build_helpers
fatal_data
x_screen_start 1280x1024
W=1280 H=1024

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
    [ "$s" = 2 ] && known=desktop-pixels
    window_cases "$s" wayland
    # weston 10's X window manager puts every X window back 32 points up
    # and left of where it was each time it leaves full screen (the shadow
    # margin of its frames), and takes no position a client asks for while
    # the window is mapped: the program's window may move so only where a
    # plain X window does.
    x_window_moves && known=window-moves known_sdl3=window-moves
    window_cases "$s" mixed
    known="" known_sdl3=""
    xfull=$(x_size "$xwayland_display")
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
# A white root, as the compositors' desktops: a see-through bar would show.
xsetroot -solid white
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xwayland_display=$x_screen
window_cases 1 "x11" --fsaa
compositor_toggle 1 "x11 --fsaa" "$x_screen" "${W}x$H" x11 "$exe" --no-dialog --windowed --mode 640x480 --stats --fsaa

echo "$failures failures, $known_seen known faults of SDL $sdl_version"
[ "$failures" -eq 0 ] || exit 1
