# Sourced by the end-to-end scripts that run the program on a Wayland
# compositor of their own: weston with its X11 backend on the script's Xvfb
# screen (x_screen.sh), which gives a seat with keyboard and pointer that
# xdotool drives through X, and an XWayland server beside it. After sourcing:
#   weston_start SCALE   starts weston on $DISPLAY with one output covering the
#                        Xvfb screen (WIDTHxHEIGHT in pixels, the logical size
#                        the screen's divided by SCALE), a white desktop, no
#                        panel, XWayland; exports XDG_RUNTIME_DIR (a private
#                        0700 directory in $work) and WAYLAND_DISPLAY; keeps the
#                        Xvfb display as $x_screen and XWayland's as
#                        $xwayland_display; sets weston_pid; returns once the
#                        desktop is drawn (ImageMagick's import reads it); ends
#                        the script with FAIL when weston does not start
#   weston_headless      the same with weston's headless backend: no seat, no
#                        output on any screen
#   weston_stop          kills weston (the caller's EXIT trap, before x_screen_stop)

weston_write_config() {
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
xwayland=true
[shell]
background-color=0xffffffff
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none
[keyboard]
vt-switching=false
INI
}

# weston_launch NAME ARGS...: weston with socket NAME and ARGS, waited for.
weston_launch() {
    local name=$1
    shift
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    weston_write_config
    weston --socket="$name" --config="$work/weston.ini" "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 300); do
        [ -S "$XDG_RUNTIME_DIR/$name" ] && grep -q "xserver listening on display" "$work/weston.log" && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$XDG_RUNTIME_DIR/$name" ]; then
        echo "FAIL: weston did not start"
        cat "$work/weston.log"
        exit 1
    fi
    export WAYLAND_DISPLAY=$name
    xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
}

weston_start() {
    local scale=${1:-1} size
    x_screen=$DISPLAY
    size=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
    weston_launch wayland-test --backend=x11-backend.so --width=$((${size%x*} / scale)) \
        --height=$((${size#*x} / scale)) --scale="$scale"
    # Ready once the white desktop is on the screen (black before).
    local white=0
    for _ in $(seq 300); do
        white=$(import -window root png:- 2>/dev/null | convert - -alpha off +transparent white -alpha extract \
            -format "%[fx:mean > 0.9]" info: 2>/dev/null)
        [ "$white" = 1 ] && break
        sleep 0.2
    done
    if [ "$white" != 1 ]; then
        echo "FAIL: weston drew no desktop"
        cat "$work/weston.log"
        exit 1
    fi
    echo "weston on $x_screen at scale $scale: $WAYLAND_DISPLAY, XWayland on $xwayland_display"
}

weston_headless() {
    weston_launch wayland-headless --backend=headless-backend.so
    echo "weston headless: $WAYLAND_DISPLAY"
}

weston_stop() {
    if [ -n "${weston_pid:-}" ]; then kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; fi
    weston_pid=""
}
