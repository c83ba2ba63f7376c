#!/usr/bin/env bash
# No process outlives the program: the settings dialog and the message boxes
# (GTK) and SDL's window each look for a desktop session bus, and where there
# is none D-Bus would autolaunch one for the X display (dbus-launch, a bus
# daemon, the accessibility bus launcher, its bus and registry), which stay
# after the program has ended. Every process the program starts is counted
# by a mark in its environment (inherited by whatever it starts, bus
# daemons and their activated services included), before and after each run,
# on a private Xvfb screen: without a session bus (the dialog cancelled, the
# dialog run into the show and its warning box answered) and with a private
# session bus of the test's own, whose own children are not the program's.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: leftover_processes_e2e.sh path/to/quarrymoth}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

for tool in Xvfb xdotool dbus-daemon dbus-launch; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

unset SDL_VIDEODRIVER WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE QUARRYMOTH_NO_MESSAGE_BOXES
export SDL_AUDIODRIVER=dummy GDK_BACKEND=x11
# No per-user bus socket either: the runtime directory is the test's own.
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid="" bus_pid=""
failures=0
pass() { echo "ok: $*"; }

source "$(dirname "$0")/../support/x_screen.sh"
mark=QUARRYMOTH_LEFTOVER_MARK=$$-$RANDOM
# Processes carrying the mark, one "pid command" line each.
marked() {
    local p
    for p in $(grep -lsaF -- "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
        echo "$p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"
    done
}
# Ends whatever a failed case left behind, so that the next one counts afresh.
sweep() {
    local p
    for p in $(marked | cut -d' ' -f1); do kill -9 "$p" 2>/dev/null; done
}
cleanup() {
    sweep
    if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null; fi
    x_screen_stop
}
trap cleanup EXIT
x_screen_start

# expect_none_left WHAT: the program has ended; nothing with the mark is left
# (the processes that ended a moment before it get a second to go).
expect_none_left() {
    local left
    for _ in $(seq 20); do
        left=$(marked)
        [ -z "$left" ] && { pass "$1: no process left"; return; }
        sleep 0.1
    done
    echo "FAIL: $1: processes left after the program ended:"
    echo "$left" | sed 's/^/    /'
    failures=$((failures + 1))
    sweep
}

# The dialog cancelled with Escape.
run_dialog_exit() {
    local what=$1
    [ -z "$(marked)" ] || { echo "FAIL: $what: marked processes before the run"; failures=$((failures + 1)); sweep; }
    env "$mark" "$exe" --windowed >/dev/null 2>"$work/err" &
    pid=$!
    if ! wait_window '^VARN$' 60; then
        fail "$what: no dialog"
        finish 5
        return
    fi
    sleep 0.5
    xdotool key Escape
    finish 30
    [ "$rc" = 0 ] || fail "$what: exit $rc after Escape in the dialog"
    expect_none_left "$what"
}

run_dialog_exit "dialog, no session bus"

# Run in the dialog: the show window, and the box of the driver's missing
# swap control where the driver has none; the box answered with Enter, the
# show ended by SIGINT once it plays.
[ -z "$(marked)" ] || { fail "marked processes before the run"; sweep; }
env "$mark" "$exe" --windowed --mode 320x240 --no-vsync >/dev/null 2>"$work/err" &
pid=$!
if wait_window '^VARN$' 60; then
    sleep 0.5
    xdotool key Return
    boxes=0
    if wait_window 'Tarnfest 2005 Invitation' 60; then
        # A box, where one comes, has the show's title too: answered until the show loads.
        for _ in $(seq 600); do
            grep -qF "precalc" "$work/err" 2>/dev/null && break
            if grep -qF "swap_control" "$work/err" 2>/dev/null && [ "$boxes" = 0 ]; then
                sleep 1
                xdotool key Return
                boxes=1
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        sleep 1
        kill -INT "$pid" 2>/dev/null
        finish 60
        [ "$rc" = 0 ] || fail "dialog, show and box: exit $rc after SIGINT"
    else
        fail "dialog, show and box: no show window"
        finish 5
    fi
    expect_none_left "dialog, show and box ($boxes box answered), no session bus"
else
    fail "no dialog"
    finish 5
fi

# A session bus of the test's own: what it activates (the accessibility bus)
# is the session's, and goes with it; nothing of the program's is left.
dbus-daemon --session --fork --print-address=3 --print-pid=4 --nopidfile 3>"$work/bus-address" 4>"$work/bus-pid"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
bus_pid=$(head -n 1 "$work/bus-pid")
export DBUS_SESSION_BUS_ADDRESS
if [ -n "$DBUS_SESSION_BUS_ADDRESS" ]; then
    run_dialog_exit "dialog, a session bus"
else
    fail "the private session bus did not start"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
