#!/usr/bin/env bash
# The error and warning boxes end to end on a private Xvfb screen, with no
# window manager (the box must take the keyboard itself):
#   - a real fatal error (a picture missing from data/ of a scratch copy): the
#     show's window is closed, then an error box titled with the show's title
#     appears and has the keyboard; Enter dismisses it and the program exits
#     with the fatal code;
#   - a real warning (FSAA asked for on a driver that hides GL_ARB_multisample,
#     through the GL driver shim): a warning box appears over the show's
#     window; Enter dismisses it and the show goes on, to its end (started
#     near the end), with exit code 0;
#   - SIGTERM with a warning box open closes it and ends the program with 0
#     within 2 s, as the signal would without the box;
#   - the swap-control box (Xvfb's software GL has no swap control) comes
#     once per machine and driver, remembered in the settings: later runs
#     give its line on stderr only, another driver version the box again;
#   - a batch render (--capture) shows no box: its warning is on stderr only
#     and it ends by itself.
#   $1: the quarrymoth executable (the gl_driver_shim module lies beside it)
# Leaves screenshots of the two boxes as message_box_error.png and
# message_box_warning.png beside the executable (or in $MESSAGE_BOX_SCREENSHOTS).
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program message_box_e2e "${1:-}"
shots=${MESSAGE_BOX_SCREENSHOTS:-$build}
shim=$build/gl_driver_shim.so
asan_runtime=$(ldd "$exe" 2>/dev/null | awk '/libasan/ {print $3}')
preload=${asan_runtime:+$asan_runtime:}$shim
title='"Quarrymoth" - Tarnfest 2005 Invitation by Ozl & Prunkel.'

for tool in Xvfb xdotool xprop import identify; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
[ -f "$shim" ] || { echo "FAIL: no $shim"; exit 1; }

# On a screen, with boxes: undo the headless set-up of scratch_program.
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 GDK_BACKEND=x11

xvfb_pid="" pid=""

source "$(dirname "$0")/../support/x_screen.sh"
trap x_screen_stop EXIT
x_screen_start

# Everything of the build's data but one picture, which the fatal case leaves out.
missing=stars.jpg
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
rm -f "$work/run/data/$missing"

start() {
    xdotool mousemove 0 0  # keys reach the box only if it took the focus
    "$@" >"$work/out" 2>"$work/err" &
    pid=$!
}

# Viewable windows titled with the show's title: the show's own, the box.
titled() { xdotool search --onlyvisible --name "^$(sed 's/[.]/[.]/g' <<<"$title")\$" 2>/dev/null; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }

# wait_box SECONDS: sets $box to the message box once it is on screen with
# the keyboard; 1 when none comes (or the program ended first).
wait_box() {
    box=""
    local deadline=$((SECONDS + $1)) w
    while [ "$SECONDS" -lt "$deadline" ]; do
        for w in $(titled); do
            if is_dialog "$w" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; then
                box=$w
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# screenshot NAME: the whole screen, kept for a look, checked to be a picture.
screenshot() {
    local file=$shots/$1
    rm -f "$file"
    import -window root "$file"
    local colours
    colours=$(identify -format '%k' "$file" 2>/dev/null)
    if [ "${colours:-0}" -gt 8 ]; then
        pass "screenshot $file ($colours colours)"
    else
        fail "screenshot $file: ${colours:-no} colours"
    fi
}
pass() { echo "ok: $*"; }

# answer_boxes LAST_TEXT SCREENSHOT SECONDS: answers every box the program
# shows with Enter until the one whose text (the last line on stderr when it
# appears) contains LAST_TEXT, which is photographed first; sets $boxes to
# the number of boxes before that one (warnings the show went on after, such
# as "no swap control" under Xvfb) and $rc to the exit code.
answer_boxes() {
    local want=$1 shot=$2 seconds=$3 text
    boxes=0
    while wait_box "$seconds"; do
        text=$(tail -n 1 "$work/err")
        if grep -qF -- "$want" <<<"$text"; then
            kill -0 "$pid" 2>/dev/null && pass "the program waits for the answer" || fail "the program did not wait"
            others=$(titled | grep -vx "$box" | wc -l)
            screenshot "$shot"
            xdotool key Return
            finish "$seconds"
            return 0
        fi
        echo "   box: $text (Enter)"
        boxes=$((boxes + 1))
        xdotool key Return
        # That box gone, the program goes on.
        for _ in $(seq 100); do titled | grep -qx "$box" || break; sleep 0.1; done
    done
    fail "no box with the keyboard for \"$want\""
    finish 1
    return 1
}

echo "--- the error box of a fatal error"
start "$work/run/quarrymoth" --no-dialog --windowed
if answer_boxes "data/$missing not found" message_box_error.png 120; then
    [ "$others" -eq 0 ] && pass "the show's window is closed before the error box" ||
        fail "$others other windows with the show's title beside the error box"
    [ "$rc" = "$fatal_code" ] && pass "Enter dismissed the error box: exit $rc" ||
        fail "exit $rc after Enter in the error box, expected $fatal_code"
    [ -z "$(titled)" ] || fail "a window is left on screen"
fi

echo "--- the warning box of a fallback, and the show goes on"
ln -s "$build_data/$missing" "$work/run/data/"
start env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_multisample \
    "$work/run/quarrymoth" --no-dialog --windowed --fsaa --start 39.4
# After Enter: loading, the two-second pause and the last tenth of a pattern.
if answer_boxes "GL_ARB_multisample, turning it off" message_box_warning.png 120; then
    [ "$others" -ge 1 ] && pass "the warning box is over the show's window" || fail "no show window under the box"
    [ "$rc" = 0 ] && pass "Enter dismissed the warning box and the show played to its end: exit 0" ||
        fail "exit $rc after Enter in the warning box, expected 0 at the end of the show"
fi

echo "--- SIGTERM with a warning box open ends the program as it would without the box"
# Xvfb's software GL has no swap control: its warning box comes first, the
# first time on this machine and driver (settings of its own: none yet).
export XDG_CONFIG_HOME=$work/settings-sigterm
start "$work/run/quarrymoth" --no-dialog --windowed
if wait_box 120 && grep -q "WGL_EXT_swap_control" "$work/err"; then
    kill -TERM "$pid"
    finish 2
    [ "$rc" = 0 ] && pass "SIGTERM closed the warning box and ended the program: exit 0 within 2 s" ||
        fail "SIGTERM with the warning box open: exit $rc, expected 0 within 2 s"
    [ -z "$(titled)" ] || fail "a window is left on screen"
else
    fail "no swap-control warning box"
    finish 1
fi

echo "--- the swap-control box once per machine and driver, then its line only"
export XDG_CONFIG_HOME=$work/settings-once
# runs_to_end WHAT ARGS...: the show from near its end, to its end; sets
# $boxes to the swap-control boxes it showed (each answered with Enter).
runs_to_end() {
    local what=$1
    shift
    start "$@" --no-dialog --windowed --start 39.4
    boxes=0
    while kill -0 "$pid" 2>/dev/null; do
        if wait_box 1 && grep -q "WGL_EXT_swap_control" "$work/err"; then
            boxes=$((boxes + 1))
            xdotool key Return
            for _ in $(seq 100); do titled | grep -qx "$box" || break; sleep 0.1; done
        fi
    done
    finish 1
    [ "$rc" = 0 ] || fail "$what: exit $rc"
    grep -q "WGL_EXT_swap_control" "$work/err" || fail "$what: no warning line on stderr"
}
runs_to_end "first run" "$work/run/quarrymoth"
[ "$boxes" = 1 ] && pass "the first run on this driver shows the box" || fail "first run: $boxes boxes"
grep -q "^swap_control_warned = .*llvmpipe" "$XDG_CONFIG_HOME/quarrymoth/settings.ini" &&
    pass "the driver is remembered" || fail "no driver in $(cat "$XDG_CONFIG_HOME/quarrymoth/settings.ini")"
runs_to_end "second run" "$work/run/quarrymoth"
[ "$boxes" = 0 ] && pass "the second run gives the line only" || fail "second run: $boxes boxes"
runs_to_end "another driver" env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_GL_VERSION="2.1 Mesa 99.0" \
    "$work/run/quarrymoth"
[ "$boxes" = 1 ] && pass "another driver version shows the box again" || fail "another driver: $boxes boxes"

echo "--- a batch render shows no box and waits for nobody"
# Xvfb's software GL has no swap control: the warning goes to stderr only.
start "$work/run/quarrymoth" --no-dialog --windowed --capture="$work/frames" --fps 24 --from 39.9 --to 40
finish 120
if [ "$rc" = 0 ] && grep -q "WGL_EXT_swap_control" "$work/err"; then
    pass "--capture warned on stderr only and ended by itself: exit 0"
else
    fail "--capture: exit $rc (a box would wait for an answer)"
fi
[ -z "$(titled)" ] || fail "a window is left on screen"

[ "$failures" -eq 0 ] || exit 1
