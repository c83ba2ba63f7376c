#!/usr/bin/env bash
# Settings kept between runs, end to end on a private Xvfb screen: the
# dialog's Run saves what it starts the show with (the command line's options
# included, since they came through the dialog) into
# $XDG_CONFIG_HOME/quarrymoth/settings.ini; a run without the dialog reads
# it and saves nothing of its own command line; Exit saves nothing;
# --reset-settings removes the file.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: settings_e2e.sh path/to/quarrymoth}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1 GDK_BACKEND=x11
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
file=$XDG_CONFIG_HOME/quarrymoth/settings.ini
pid=""
failures=0
pass() { echo "ok: $*"; }
source "$(dirname "$0")/../support/x_screen.sh"
trap x_screen_stop EXIT
x_screen_start

# dialog_answer KEY ARGS...: the dialog answered with KEY; with Return the
# show starts and is ended by SIGINT once it has loaded.
dialog_answer() {
    local key=$1
    shift
    "$exe" "$@" >/dev/null 2>"$work/err" &
    pid=$!
    if ! wait_window '^VARN$' 60; then fail "no dialog for $*"; finish 5; return; fi
    sleep 0.5
    xdotool key "$key"
    if [ "$key" = Return ]; then
        wait_stderr "precalc" 120 || fail "the show did not load"
        kill -INT "$pid"
    fi
    finish 60
    [ "$rc" = 0 ] || fail "exit $rc after $key in the dialog ($*)"
}

dialog_answer Return --windowed --mode 800x600 --reduce-flashing --loop --no-vsync --timers
saved=$(cat "$file" 2>/dev/null)
for line in "version = 1" "mode = 800x600" "fullscreen = 0" "loop = 1" "vsync = 0" "fsaa = 0" \
    "reduce_flashing = 1" "volume = 100"; do
    grep -qxF "$line" <<<"$saved" || fail "Run saved no '$line': $saved"
done
grep -q "^#" <<<"$saved" || fail "the file has no comments"
[ -z "$(ls "$XDG_CONFIG_HOME/quarrymoth" | grep -v '^settings.ini$')" ] || fail "files beside settings.ini"
[ "$failures" -eq 0 ] && pass "Run saves the dialog's choices"

# Without the dialog: the saved choices are used (the window is 800x600) and
# the command line's --fsaa is not saved.
before=$(cat "$file")
SDL_VIDEODRIVER=offscreen "$exe" --no-dialog --fsaa --stats --timers >/dev/null 2>"$work/err" &
pid=$!
wait_stderr "precalc" 120 || fail "the show did not load without the dialog"
kill -INT "$pid"
finish 60
grep -q "rendering at 800x600" "$work/err" && pass "a run without the dialog uses the saved mode" ||
    fail "the saved mode not used"
[ "$(cat "$file")" = "$before" ] && pass "the command line without the dialog is not saved" ||
    fail "the file changed: $(cat "$file")"

# Exit in the dialog saves nothing.
dialog_answer Escape --mode 1024x768
[ "$(cat "$file")" = "$before" ] && pass "Exit saves nothing" || fail "Exit changed the file"

# A damaged file: one line, the defaults, the file kept aside, a fresh one saved.
echo "garbage" >"$file"
SDL_VIDEODRIVER=offscreen "$exe" --no-dialog --stats --timers >/dev/null 2>"$work/err" &
pid=$!
wait_stderr "precalc" 120 || fail "the show did not load after a damaged file"
kill -INT "$pid"
finish 60
[ "$rc" = 0 ] || fail "exit $rc with a damaged file"
grep -q "settings in $file are damaged" "$work/err" && grep -q "rendering at 640x480" "$work/err" &&
    [ "$(cat "$file.bad")" = garbage ] && pass "a damaged file: one line, the defaults, kept as settings.ini.bad" ||
    fail "damaged file handled wrongly"

printf 'version = 1\nloop = 1\n' >"$file"
"$exe" --reset-settings >"$work/out" 2>&1
[ $? = 0 ] && [ ! -e "$file" ] && grep -q "removed the settings $file" "$work/out" &&
    pass "--reset-settings removes them" || fail "--reset-settings: $(cat "$work/out")"

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
