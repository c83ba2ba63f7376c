#!/usr/bin/env bash
# The program on GNOME's compositor: mutter nested on a private Xvfb screen
# (1920x1080 pixels, tests/support/mutter_screen.sh) at monitor scales 1 and
# 2, driven by xdotool through the X screen and photographed there, with the
# cases of tests/support/wayland_cases.sh in the three sessions: the driver
# the program picks (native Wayland: mutter offers a seat, libdecor draws the
# title bar), SDL_VIDEODRIVER=wayland, SDL_VIDEODRIVER=x11 (XWayland). At each
# scale and in each session: the dialog with Escape and with Enter, the show
# in full screen, Escape; the fatal box with Enter and with SIGTERM;
# --mode desktop in the output's pixels; a 640x480-pixel window, its black
# opaque bars, F11 and Alt+Enter there and back twice, Escape. In the X11
# session also full screen switched by mutter, then F11.
# SDL 2.26 ends with SIGSEGV when the window leaves full screen on mutter
# (its Wayland cursor code), and with SDL_VIDEODRIVER=wayland its
# --mode desktop has logical pixels at scale 2: over SDL 2 these are counted
# as known faults, over SDL 3 they fail.
#   $1: the quarrymoth executable
#   QUARRYMOTH_SHOTS: a directory to keep the screenshots in
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program mutter_e2e "${1:-}"
for tool in Xvfb mutter dbus-run-session xdotool xdpyinfo import convert cc; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES GDK_BACKEND
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
xvfb_pid="" pid=""
source "$(dirname "$0")/../support/x_screen.sh"
source "$(dirname "$0")/../support/mutter_screen.sh"
source "$(dirname "$0")/../support/wayland_cases.sh"
cleanup() {
    mutter_stop
    x_screen_stop
}
trap cleanup EXIT
shot_prefix=mutter_

build_helpers
fatal_data
x_screen_start 1920x1080
W=1920 H=1080

for s in 1 2; do
    mutter_start "$s"
    for session in native wayland mixed; do
        known=""
        [ "$session" != mixed ] && known="leave-fullscreen"
        [ "$session" != mixed ] && [ "$s" != 1 ] && known="$known window-grows"
        [ "$session" = wayland ] && [ "$s" != 1 ] && known="$known desktop-pixels"
        dialog_cases "$s" "$session"
        box_cases "$s" "$session"
        window_cases "$s" "$session"
    done
    known=""
    compositor_toggle "$s" "mixed, scale $s" "$xwayland_display" "$(x_size "$xwayland_display")" \
        mixed "$exe" --no-dialog --windowed --mode 640x480 --stats
    mutter_stop
done

echo "$failures failures, $known_seen known faults of SDL $sdl_version"
[ "$failures" -eq 0 ] || exit 1
