#!/usr/bin/env bash
# The program on sway: sway with wlroots' X11 backend on a private Xvfb
# screen (1920x1080 pixels, tests/support/sway_screen.sh) at output scales
# 1, 1.5 and 2, driven by xdotool through the X screen and photographed
# there, with the cases of tests/support/wayland_cases.sh in the three
# sessions: the driver the program picks (native Wayland: sway offers a seat
# and server-side decorations), SDL_VIDEODRIVER=wayland, SDL_VIDEODRIVER=x11
# (XWayland, scaled by sway). At each scale and in each session: the dialog
# with Escape and with Enter, the show in full screen, Escape; the fatal box
# with Enter and with SIGTERM; --mode desktop in the output's pixels; a
# 640x480-pixel window, its black opaque bars, F11 and Alt+Enter there and
# back twice, Escape. In the X11 session also full screen switched by sway,
# then F11.
# SDL 2.26 gives a 640x480 window a drawable of 639x480 at scale 1.5 and of
# 1280x960 at 2, its --mode desktop has 2880x1620 pixels at 1.5, and with
# SDL_VIDEODRIVER=wayland logical pixels at scales above 1: over SDL 2 these
# are counted as known faults, over SDL 3 they fail. A window comes back
# from full screen with its 640x480 pixels at 1.5 too.
#   $1: the quarrymoth executable
#   QUARRYMOTH_SHOTS: a directory to keep the screenshots in
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program sway_e2e "${1:-}"
for tool in Xvfb sway setpriv xdotool xdpyinfo import convert cc; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES GDK_BACKEND
export SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1
xvfb_pid="" pid=""
source "$(dirname "$0")/../support/x_screen.sh"
source "$(dirname "$0")/../support/sway_screen.sh"
source "$(dirname "$0")/../support/wayland_cases.sh"
cleanup() {
    sway_stop
    x_screen_stop
}
trap cleanup EXIT
shot_prefix=sway_

build_helpers
fatal_data
x_screen_start 1920x1080
W=1920 H=1080

for s in 1 1.5 2; do
    sway_start "$s"
    for session in native wayland mixed; do
        known=""
        # SDL 2.26 on sway: whole buffer scales only (2 at 1.5: a desktop of
        # 2880x1620 pixels on a 1920x1080 output).
        [ "$session" != mixed ] && [ "$s" != 1 ] && known="window-grows desktop-pixels"
        known_sdl3=""
        dialog_cases "$s" "$session"
        box_cases "$s" "$session"
        window_cases "$s" "$session"
    done
    known="" known_sdl3=""
    compositor_toggle "$s" "mixed, scale $s" "$xwayland_display" "$(x_size "$xwayland_display")" \
        mixed "$exe" --no-dialog --windowed --mode 640x480 --stats
    sway_stop
done

echo "$failures failures, $known_seen known faults of SDL $sdl_version"
[ "$failures" -eq 0 ] || exit 1
