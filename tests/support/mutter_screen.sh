# Sourced by the end-to-end scripts that run the program on GNOME's
# compositor: mutter nested in a window on the script's Xvfb screen
# (x_screen.sh), one dummy monitor covering the screen, its seat fed by the X
# screen's keyboard and pointer (xdotool), XWayland beside it, in a D-Bus
# session of its own. After sourcing:
#   mutter_start SCALE  starts mutter on $DISPLAY with a monitor of the Xvfb
#                       screen's pixels at SCALE (1 or 2: mutter takes whole
#                       scales without its experimental settings), a white
#                       desktop (white_desktop, built by build_helpers) on
#                       its XWayland; exports XDG_RUNTIME_DIR (a private 0700
#                       directory in $work), WAYLAND_DISPLAY and XAUTHORITY
#                       (XWayland's); keeps the Xvfb display as $x_screen and
#                       XWayland's as $xwayland_display; returns once the
#                       desktop is white on the screen; ends the script with
#                       FAIL when mutter does not start
#   mutter_stop         ends mutter, its XWayland and its D-Bus session (the
#                       caller's EXIT trap, before x_screen_stop)
mutter_pid=""

mutter_start() {
    local scale=${1:-1} size name=wayland-mutter
    x_screen=$DISPLAY
    size=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    rm -f "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*
    # A process group of its own (setsid): mutter_stop ends the D-Bus
    # session, mutter and XWayland together.
    MUTTER_DEBUG_DUMMY_MODE_SPECS=$size MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale \
        setsid dbus-run-session -- mutter --nested --wayland --wayland-display="$name" \
        >"$work/mutter.log" 2>&1 &
    mutter_pid=$!
    xwayland_display=""
    for _ in $(seq 300); do
        xwayland_display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log" | head -n 1)
        [ -S "$XDG_RUNTIME_DIR/$name" ] && [ -n "$xwayland_display" ] && break
        kill -0 "$mutter_pid" 2>/dev/null || break
        sleep 0.1
    done
    export XAUTHORITY
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    for _ in $(seq 300); do
        DISPLAY=$xwayland_display xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/$name" ] || ! DISPLAY=$xwayland_display xdpyinfo >/dev/null 2>&1; then
        echo "FAIL: mutter did not start (with XWayland)"
        cat "$work/mutter.log"
        exit 1
    fi
    export WAYLAND_DISPLAY=$name
    DISPLAY=$xwayland_display "$work/white_desktop" 2>/dev/null &
    desktop_until_white mutter
    echo "mutter on $x_screen at scale $scale: $WAYLAND_DISPLAY, XWayland on $xwayland_display"
}

mutter_stop() {
    if [ -n "$mutter_pid" ]; then
        kill -- -"$mutter_pid" 2>/dev/null
        wait "$mutter_pid" 2>/dev/null
    fi
    mutter_pid=""
}
