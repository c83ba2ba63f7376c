# Sourced by the end-to-end scripts that run the program on sway: sway with
# wlroots' X11 backend and its software renderer, in a window covering the
# script's Xvfb screen (x_screen.sh), its seat fed by the X screen's keyboard
# and pointer (xdotool, whose keys carry the X server's whole keymap),
# XWayland beside it. Sway refuses to run as root: it runs as nobody, in a
# runtime directory of nobody's; the program and the tests stay root (a
# Wayland socket asks no user; XWayland is told to let root in). Every window floats, without borders
# (sway's default borders take their size from the window's: a 640x480
# window would get 636x453 pixels). After sourcing:
#   sway_start SCALE  starts sway on $DISPLAY with one output of the Xvfb
#                     screen's pixels at SCALE (1, 1.5, 2), a white
#                     background; exports XDG_RUNTIME_DIR (nobody's, in a
#                     directory under /tmp), WAYLAND_DISPLAY;
#                     keeps the Xvfb display as $x_screen and XWayland's as
#                     $xwayland_display; returns once the desktop is white on
#                     the screen; ends the script with FAIL when sway does
#                     not start
#   sway_stop         ends sway and XWayland, removes that directory (the
#                     caller's EXIT trap, before x_screen_stop)
sway_pid="" sway_dir=""

sway_start() {
    local scale=${1:-1} size
    x_screen=$DISPLAY
    size=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    # Nobody's own directory, outside the build tree (whose parents nobody
    # may not enter): the configuration, the runtime directory, HOME.
    sway_dir=$(mktemp -d /tmp/quarrymoth-sway.XXXXXX)
    export XDG_RUNTIME_DIR=$sway_dir/runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chown -R nobody "$sway_dir"
    chmod 700 "$XDG_RUNTIME_DIR"
    # sway runs the last line with XWayland's DISPLAY: XWayland, nobody's,
    # lets root's clients in, and its display is written down.
    cat >"$sway_dir/sway.conf" <<EOF
output * resolution $size scale $scale bg #ffffff solid_color
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
for_window [class=".*"] floating enable
focus_follows_mouse no
xwayland enable
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "\$DISPLAY" >"$XDG_RUNTIME_DIR/xwayland.part" && mv "$XDG_RUNTIME_DIR/xwayland.part" "$XDG_RUNTIME_DIR/xwayland"'
EOF
    chmod 644 "$sway_dir/sway.conf"
    DISPLAY=$x_screen WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 HOME=$sway_dir \
        setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$sway_dir/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    for _ in $(seq 300); do
        [ -s "$XDG_RUNTIME_DIR/xwayland" ] && break
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.1
    done
    local socket
    socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1)
    if [ -z "$socket" ] || [ ! -s "$XDG_RUNTIME_DIR/xwayland" ]; then
        echo "FAIL: sway did not start (with XWayland)"
        cat "$work/sway.log"
        exit 1
    fi
    export WAYLAND_DISPLAY=$socket
    xwayland_display=$(cat "$XDG_RUNTIME_DIR/xwayland")
    unset XAUTHORITY
    desktop_until_white sway
    echo "sway on $x_screen at scale $scale: $WAYLAND_DISPLAY, XWayland on $xwayland_display"
}

sway_stop() {
    if [ -n "$sway_pid" ]; then kill "$sway_pid" 2>/dev/null; wait "$sway_pid" 2>/dev/null; fi
    sway_pid=""
    if [ -n "$sway_dir" ]; then rm -rf "$sway_dir"; fi
    sway_dir=""
}
