# Sourced by the end-to-end scripts that run the program on KDE's
# compositor: kwin_wayland with its X11 backend, in a window covering the
# script's Xvfb screen (x_screen.sh), its seat fed by the X screen's keyboard
# and pointer (xdotool), XWayland beside it, in a D-Bus session of its own.
# Debian's kwin_wayland carries file capabilities (cap_sys_resource), which
# stop it when root runs it; a plain copy in $work (named kwin_wayland, the
# name its own Qt platform plugin asks for) runs. After sourcing:
#   kwin_start SCALE  starts kwin on $DISPLAY with one output of the Xvfb
#                     screen's pixels at SCALE (1, 1.5, 2: the output is the
#                     screen's size divided by SCALE in logical points), a
#                     white desktop (white_desktop, built by build_helpers)
#                     on its XWayland; exports XDG_RUNTIME_DIR (a private 0700
#                     directory in $work), WAYLAND_DISPLAY and XAUTHORITY
#                     (XWayland's); keeps the Xvfb display as $x_screen and
#                     XWayland's as $xwayland_display; returns once the
#                     desktop is white on the screen; ends the script with
#                     FAIL when kwin does not start
#   kwin_stop         ends kwin, its XWayland and its D-Bus session (the
#                     caller's EXIT trap, before x_screen_stop)
kwin_pid=""

kwin_start() {
    local scale=${1:-1} size width height name=wayland-kwin
    x_screen=$DISPLAY
    size=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    width=$(awk -v p="${size%x*}" -v s="$scale" 'BEGIN {printf "%d", p / s + 0.5}')
    height=$(awk -v p="${size#*x}" -v s="$scale" 'BEGIN {printf "%d", p / s + 0.5}')
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_RUNTIME_DIR" "$work/kwin"
    chmod 700 "$XDG_RUNTIME_DIR"
    [ -x "$work/kwin/kwin_wayland" ] || cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"
    # kwin starts this once XWayland is up, with XWayland's DISPLAY and
    # XAUTHORITY: they are written down, then the white desktop runs.
    rm -f "$work/kwin/xwayland"
    cat >"$work/kwin/session" <<EOF
#!/bin/sh
echo "\$DISPLAY \$XAUTHORITY" >"$work/kwin/xwayland.part"
mv "$work/kwin/xwayland.part" "$work/kwin/xwayland"
exec "$work/white_desktop" 2>/dev/null
EOF
    chmod +x "$work/kwin/session"
    # A process group of its own (setsid): kwin_stop ends the D-Bus
    # session, kwin and XWayland together.
    QT_QPA_PLATFORM=offscreen setsid dbus-run-session -- "$work/kwin/kwin_wayland" --xwayland \
        --x11-display "$x_screen" --width "$width" --height "$height" --scale "$scale" --socket "$name" \
        --no-lockscreen --no-global-shortcuts "$work/kwin/session" >"$work/kwin.log" 2>&1 &
    kwin_pid=$!
    for _ in $(seq 300); do
        [ -S "$XDG_RUNTIME_DIR/$name" ] && [ -s "$work/kwin/xwayland" ] && break
        kill -0 "$kwin_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/$name" ] || [ ! -s "$work/kwin/xwayland" ]; then
        echo "FAIL: kwin did not start (with XWayland)"
        cat "$work/kwin.log"
        exit 1
    fi
    export WAYLAND_DISPLAY=$name XAUTHORITY
    read -r xwayland_display XAUTHORITY <"$work/kwin/xwayland"
    desktop_until_white kwin
    echo "kwin on $x_screen at scale $scale: $WAYLAND_DISPLAY, XWayland on $xwayland_display"
}

kwin_stop() {
    if [ -n "$kwin_pid" ]; then
        kill -- -"$kwin_pid" 2>/dev/null
        wait "$kwin_pid" 2>/dev/null
    fi
    kwin_pid=""
}
