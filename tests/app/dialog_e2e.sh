#!/usr/bin/env bash
# Settings dialog end to end on a private Xvfb screen: keys and clicks from
# xdotool, windows watched with xwininfo and xprop, and every window made or
# mapped on the screen logged by xev, so that "no show window" and "the dialog
# is gone before the show's window exists" can be checked. There is no window
# manager: the dialog must take the keyboard itself; the show's window is
# given it by xdotool. Full screen at 640x480 stays a 640x480 window at 0,0 on
# the 1280x1024 screen (without a window manager nobody makes it full screen).
#   $1: the quarrymoth executable
# Leaves a screenshot of the dialog as dialog.png beside the executable (or
# at $DIALOG_SCREENSHOT).
set -u
exe=${1:?usage: dialog_e2e.sh path/to/quarrymoth}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
screenshot=${DIALOG_SCREENSHOT:-$(dirname "$exe")/dialog.png}
title='"Quarrymoth" - Tarnfest 2005 Invitation by Ozl & Prunkel.'

for tool in Xvfb xdotool xwininfo xprop xev import identify cc stdbuf; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1 NO_AT_BRIDGE=1 GDK_BACKEND=x11
work=$(mktemp -d)
xvfb_pid="" xev_pid="" states_pid="" pid=""

failures=0
pass() { echo "ok: $*"; }

# A screen of our own on the first free display number. The waits below only
# catch a hang: each returns as soon as what it waits for is there, and allows
# several times what a busy two-core machine needs.
source "$(dirname "$0")/../support/x_screen.sh"
cleanup() {
    if [ -n "$xev_pid" ]; then kill "$xev_pid" 2>/dev/null; fi
    if [ -n "$states_pid" ]; then kill "$states_pid" 2>/dev/null; fi
    x_screen_stop
}
trap cleanup EXIT
x_screen_start

stdbuf -oL xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!

# The close box of a window manager: a WM_DELETE_WINDOW message to the window.
cat >"$work/close_window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    Display *d = XOpenDisplay(NULL);
    if (!d || argc < 2) return 1;
    Window w = strtoul(argv[1], NULL, 0);
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
EOF
if ! cc -o "$work/close_window" "$work/close_window.c" -lX11; then
    echo "FAIL: cannot build the close-box helper"
    exit 1
fi

# The window manager's side of _NET_WM_STATE: every request sent to the root
# window, one line each: "WINDOW ACTION ATOM ATOM" (ACTION 0 remove, 1 add,
# 2 toggle), which xev does not tell.
cat >"$work/state_requests.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.message_type != state) continue;
        char *first = e.xclient.data.l[1] ? XGetAtomName(d, e.xclient.data.l[1]) : NULL;
        char *second = e.xclient.data.l[2] ? XGetAtomName(d, e.xclient.data.l[2]) : NULL;
        printf("0x%lx %ld %s %s\n", e.xclient.window, e.xclient.data.l[0], first ? first : "-", second ? second : "-");
        fflush(stdout);
        if (first) XFree(first);
        if (second) XFree(second);
    }
}
EOF
if ! cc -o "$work/state_requests" "$work/state_requests.c" -lX11; then
    echo "FAIL: cannot build the state-request logger"
    exit 1
fi
"$work/state_requests" >"$work/states.log" 2>&1 &
states_pid=$!

# start ARGS...: the program, with the pointer in a corner so that keys reach
# the dialog only if it took the focus itself; --timers prints "precalc in"
# when loading has ended.
start() {
    xdotool mousemove 0 0
    : >"$work/err"
    "$exe" --timers "$@" >"$work/out" 2>"$work/err" &
    pid=$!
}

hex() { printf '0x%x' "$1"; }

# geometry WINDOW: "x y width height"
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# A window whose size the program fixed (minimum = maximum): how SDL makes a
# window that is not full screen; a full-screen window carries no such hint.
fixed_size() {
    local hints
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    local min max
    min=$(sed -n 's/.*program specified minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*program specified maximum size: //p' <<<"$hints")
    [ -n "$min" ] && [ "$min" = "$max" ]
}

# The xev log up to now; events after a mark are the program's doing.
mark() {
    mark_line=$(wc -l <"$work/xev.log")
    states_mark=$(wc -l <"$work/states.log")
}
# Whether full screen was asked for WINDOW since the mark: its own state
# before it mapped, or an added full-screen state.
asked_full_screen() {
    xprop -id "$1" _NET_WM_STATE | grep -q "_NET_WM_STATE_FULLSCREEN" && return 0
    tail -n +$((states_mark + 1)) "$work/states.log" |
        awk -v w="$(hex "$1")" '$1 == w && $2 == 1 && ($3 == "_NET_WM_STATE_FULLSCREEN" || $4 == "_NET_WM_STATE_FULLSCREEN") {found = 1} END {exit !found}'
}
since_mark() { tail -n +$((mark_line + 1)) "$work/xev.log"; }

# wait_mapped WINDOW: until xev has logged the window's MapNotify, so that a
# mark taken afterwards holds nothing of the dialog's own making.
wait_mapped() {
    local h
    h=$(hex "$1")
    for _ in $(seq 100); do
        grep -q "window $h, override" "$work/xev.log" && return 0
        sleep 0.1
    done
    return 1
}

# expect_dialog: the dialog is on screen, centred, of fixed size, and has the
# keyboard; sets $dialog.
expect_dialog() {
    if ! wait_window '^VARN$' 60; then
        fail "no dialog titled VARN"
        return 1
    fi
    dialog=$window
    read -r x y w h <<<"$(geometry "$dialog")"
    local cx=$(((1280 - w) / 2)) cy=$(((1024 - h) / 2))
    if [ $((x - cx)) -lt -1 ] || [ $((x - cx)) -gt 1 ] || [ $((y - cy)) -lt -1 ] || [ $((y - cy)) -gt 1 ]; then
        fail "dialog ${w}x${h} at $x,$y is not centred"
    fi
    fixed_size "$dialog" || fail "dialog can be resized"
    local focus=""
    for _ in $(seq 100); do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        [ "$focus" = "$dialog" ] && break
        sleep 0.1
    done
    [ "$focus" = "$dialog" ] || fail "dialog does not have the keyboard (focus $focus)"
    wait_mapped "$dialog" || fail "xev did not see the dialog mapped"
    return 0
}

# expect_no_window_after_mark WHAT: the program made and mapped no window
# since the mark.
expect_no_window_after_mark() {
    sleep 0.5  # let xev write what it has
    if since_mark | grep -qE '^(CreateNotify|MapNotify)'; then
        fail "$1: a window was made after the dialog ended"
        since_mark | grep -A1 -E '^(CreateNotify|MapNotify)'
        return
    fi
    if grep -q "precalc in" "$work/err"; then
        fail "$1: start-up went on"
        return
    fi
    pass "$1: no window made, nothing loaded"
}

# expect_quiet_exit WHAT
expect_quiet_exit() {
    finish 30
    if [ "$rc" != 0 ]; then
        fail "$1: exit $rc, expected 0"
        return 1
    fi
    if [ -s "$work/out" ]; then
        fail "$1: wrote to stdout"
        return 1
    fi
    # The toolkit loads every icon of its theme (the check boxes' symbolic
    # SVGs need librsvg's loader) and says nothing.
    if grep -E '(Gtk|Gdk|GLib|GdkPixbuf)[-A-Za-z]*-(WARNING|CRITICAL)' "$work/err"; then
        fail "$1: GTK warned"
        return 1
    fi
    pass "$1: exit 0"
}

# expect_show WHAT WIDTH HEIGHT FULLSCREEN END KEYS...: the keys in the dialog
# start the show in a window of the given size, full screen (1) or not (0);
# the dialog is destroyed before the show's first window is made. END
# "escape": Escape in the running show ends it with exit code 0; "kill": the
# program is killed once the window has been checked.
expect_show() {
    local what=$1 want_w=$2 want_h=$3 want_full=$4 end=$5 failures_before=$failures
    shift 5
    expect_dialog || { finish 1; return; }
    local dialog_hex
    dialog_hex=$(hex "$dialog")
    mark
    xdotool key --delay 100 "$@"
    if ! wait_window 'Tarnfest 2005 Invitation' 60; then
        fail "$what: no show window"
        finish 1
        return
    fi
    local show=$window name
    name=$(xdotool getwindowname "$show")
    [ "$name" = "$title" ] || fail "$what: show window titled '$name'"
    if [ -n "$(xdotool search --name '^VARN$' 2>/dev/null)" ]; then
        fail "$what: the dialog window still exists beside the show"
    fi
    # In the log since the keys: the dialog's DestroyNotify comes before the
    # first window the show makes.
    sleep 0.3
    read -r first_create dialog_gone <<<"$(since_mark | awk -v h="$dialog_hex" '
        /^CreateNotify/ && !c {c = NR}
        /^DestroyNotify/ {d = NR}
        $0 ~ ("window " h "$") && d == NR - 1 {g = NR}
        END {print (c ? c : "none"), (g ? g : "none")}')"
    if [ "$dialog_gone" = none ]; then
        fail "$what: the dialog window was never destroyed"
    elif [ "$first_create" != none ] && [ "$first_create" -lt "$dialog_gone" ]; then
        fail "$what: a window was made while the dialog still existed"
    fi
    read -r x y w h <<<"$(geometry "$show")"
    [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] || fail "$what: show window ${w}x${h}, expected ${want_w}x${want_h}"
    # Full screen is asked of the window manager: the window's state names
    # it (set on the window before it maps, and in _NET_WM_STATE messages to
    # the root window, which xev sees but cannot tell an addition from a
    # removal of another state by); a window is never asked to be.
    local full=0
    sleep 0.3
    asked_full_screen "$show" && full=1
    [ "$full" = "$want_full" ] || fail "$what: full screen $full, expected $want_full"
    if [ "$end" = kill ]; then
        { kill -9 "$pid" && wait "$pid"; } 2>/dev/null
        pid=""
        [ "$failures" -eq "$failures_before" ] && pass "$what: ${w}x${h} show window, full screen $full"
        return
    fi
    # Loading, then one second after the context and two before the music.
    if ! wait_stderr "precalc in" 120; then
        fail "$what: the show did not finish loading"
        finish 1
        return
    fi
    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        fail "$what: the show ended by itself"
        finish 1
        return
    fi
    xdotool windowfocus --sync "$show"
    xdotool key Escape
    finish 30
    if [ "$rc" != 0 ]; then
        fail "$what: exit $rc after Escape in the show"
        return
    fi
    [ "$failures" -eq "$failures_before" ] && pass "$what: ${w}x${h} show window, full screen $full, Escape ends it with 0"
}

echo "--- Escape in the dialog (and the screenshot)"
start
if expect_dialog; then
    rm -f "$screenshot"
    import -window "$dialog" "$screenshot"
    read -r x y w h <<<"$(geometry "$dialog")"
    size=$(identify -format '%wx%h' "$screenshot" 2>/dev/null)
    colours=$(identify -format '%k' "$screenshot" 2>/dev/null)
    if [ "$size" = "${w}x${h}" ] && [ "${colours:-0}" -gt 8 ]; then
        pass "screenshot $screenshot ($size, $colours colours)"
    else
        fail "screenshot: '$size' with ${colours:-no} colours, window ${w}x${h}"
    fi
    mark
    xdotool key Escape
    expect_quiet_exit "Escape" && expect_no_window_after_mark "Escape"
else
    finish 1
fi

echo "--- Exit clicked"
start
if expect_dialog; then
    # The middle of Exit: template rectangle (77, 180, 30 x 15) of 114 x 202.
    read -r x y w h <<<"$(geometry "$dialog")"
    mark
    xdotool mousemove --window "$dialog" $((w * 92 / 114)) $((h * 375 / 404)) click 1
    expect_quiet_exit "Exit" && expect_no_window_after_mark "Exit"
else
    finish 1
fi

echo "--- the close box"
start
if expect_dialog; then
    mark
    "$work/close_window" "$dialog"
    expect_quiet_exit "close box" && expect_no_window_after_mark "close box"
else
    finish 1
fi

echo "--- SIGTERM while the dialog is open"
start
if expect_dialog; then
    mark
    kill -TERM "$pid"
    expect_quiet_exit "SIGTERM" && expect_no_window_after_mark "SIGTERM"
else
    finish 1
fi

echo "--- Enter with the defaults"
start
expect_show "Enter" 640 480 1 escape Return

echo "--- Tab to Fullscreen, Space, Tab to the modes, Down twice, Enter"
start
expect_show "windowed 1024x768 chosen with keys" 1024 768 0 kill Tab space Tab Down Down Return

echo "--- the command line sets the start state"
start --windowed --mode 800x600
expect_show "--windowed --mode 800x600 then Enter" 800 600 0 kill Return

echo "--- Desktop (1280x1024), the screen's own size, chosen with keys"
start
expect_show "Desktop chosen with keys" 1280 1024 1 kill Tab Tab Down Down Down Return

echo "--- a size of the command line's own has a button of its own"
start --windowed --mode 1280x720
expect_show "--windowed --mode 1280x720 then Enter" 1280 720 0 kill Return

echo "--- the size's own button comes after Desktop"
start --windowed --mode 1024x600
expect_show "--windowed --mode 1024x600, Up to Desktop" 1280 1024 0 kill Tab Tab Up Return

echo "--- no dialog when the show has no screen of its own"
mark
export SDL_VIDEODRIVER=offscreen
start
unset SDL_VIDEODRIVER
if wait_stderr "precalc in" 120; then
    sleep 0.5
    if since_mark | grep -qE '^(CreateNotify|MapNotify)'; then
        fail "offscreen driver: a window appeared on the X screen"
    else
        pass "offscreen driver: started without a dialog"
    fi
    kill -INT "$pid"
    finish 30
    [ "$rc" = 0 ] || fail "offscreen driver: exit $rc after SIGINT"
else
    fail "offscreen driver: the show did not start"
    finish 1
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
