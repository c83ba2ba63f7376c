#!/usr/bin/env bash
# The Windows release under Wine on a private Xvfb screen with no window
# manager, in a Wine prefix of its own under the build folder:
#   - builds the zip with scripts/build-windows into BUILD/windows/ (the
#     libraries are built once there and reused) and unpacks it;
#   - the settings dialog appears and has the keyboard; Enter starts the
#     show, which runs until Escape ends it with exit code 0;
#   - a picture missing from data/: the error box, titled with the show's
#     title, waits for an answer; Enter gives the fatal exit code;
#   - --capture of a set of show times at 640x480 writes frames equal to the
#     Linux build's within the C libraries' rounding (below);
#   - --video is refused with one line and the fatal code;
#   - nothing of ALSA on stderr: the prefix has no audio driver, and the
#     program plays silently on SDL's dummy device.
#   $1: the Linux quarrymoth executable (its build folder holds data/)
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program wine_e2e "${1:-}"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
win=$build/windows
title='"Quarrymoth" - Tarnfest 2005 Invitation by Ozl & Prunkel.'

for tool in wine wineserver Xvfb xdotool x86_64-w64-mingw32-g++-posix unzip; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

pass() { echo "ok: $*"; }

started=$SECONDS
if ! "$source_dir/scripts/build-windows" --linux-build "$build" "$win" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "FAIL: scripts/build-windows"
    exit 1
fi
zip=$(ls "$win"/quarrymoth-*-windows-x64.zip)
pass "$(basename "$zip") built in $((SECONDS - started)) s"
unzip -q "$zip" -d "$work/zip"
app=$(ls -d "$work"/zip/quarrymoth-*-windows-x64)
for f in quarrymoth.exe data/soundtrack.ogg LICENSE.txt README.txt; do
    [ -f "$app/$f" ] || fail "the zip has no $f"
done
# The same sources give the same zip: no build time in the exe's header.
stamp=$(x86_64-w64-mingw32-objdump -p "$app/quarrymoth.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
case $stamp in
    *" 1970") pass "no build time in the exe ($stamp)" ;;
    *) fail "the exe's header carries a build time: $stamp" ;;
esac

# On a screen, with boxes: undo the headless set-up of scratch_program.
unset SDL_VIDEODRIVER QUARRYMOTH_NO_MESSAGE_BOXES SDL_AUDIODRIVER WAYLAND_DISPLAY
export WINEPREFIX=$win/wine-prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installers: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid="" pid=""
source "$(dirname "$0")/../support/x_screen.sh"
stop_all() {
    if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null; fi
    wineserver -k 2>/dev/null
    x_screen_stop
}
trap stop_all EXIT
x_screen_start

# The prefix, once: about 12 s and 700 MB. Its X11 driver's windows are
# unmanaged (no 2 s wait for a window manager at each close), and it has no
# audio driver: Wine's ALSA driver would print its failures without a card.
if [ ! -f "$WINEPREFIX/.quarrymoth-ready" ]; then
    rm -rf "$WINEPREFIX"
    started=$SECONDS
    wineboot -i >"$work/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$work/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >>"$work/wineboot.log" 2>&1
    wineserver -w
    touch "$WINEPREFIX/.quarrymoth-ready"
    pass "Wine prefix made in $((SECONDS - started)) s"
fi
# The prefix lasts from run to run; the settings a run saved do not.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quarrymoth

start() {
    (cd "$1" && shift && exec wine "$@") >"$work/out" 2>"$work/err" &
    pid=$!
}

# wait_window PATTERN SECONDS: sets $window to a visible window whose name
# matches, once it has the keyboard; 1 when none comes or the program ends.
wait_window() {
    window=""
    local deadline=$((SECONDS + $2)) w
    while [ "$SECONDS" -lt "$deadline" ]; do
        for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; then
                window=$w
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

no_alsa() {
    if grep -qi 'alsa' "$work/err"; then fail "$1: ALSA on stderr"; else pass "$1: nothing of ALSA on stderr"; fi
}

title_pattern="^$(sed 's/[.]/[.]/g' <<<"$title")\$"

# --- the dialog, Enter, the show, Escape ------------------------------------------
start "$app" quarrymoth.exe --windowed --timers
if wait_window '^VARN$' 120; then
    pass "the settings dialog is up with the keyboard"
    xdotool key Return
    if wait_stderr 'precalc in ' 300 && wait_window "$title_pattern" 60; then
        sleep 3  # the two-second pause, then the show
        if kill -0 "$pid" 2>/dev/null; then
            pass "Enter started the show ($(grep -m1 'precalc in' "$work/err"))"
            xdotool key Escape
            finish 60
            if [ "$rc" = 0 ]; then pass "Escape ended it with exit code 0"; else fail "Escape: exit code $rc"; fi
        else
            finish 1
            fail "the show ended by itself (exit code $rc)"
        fi
    else
        fail "no show window after Run"
    fi
else
    fail "no settings dialog"
fi
no_alsa "the show"
stop_program() { if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null; pid=""; fi; }
stop_program

# --- a missing picture: the error box, Enter, the fatal code ------------------------
broken=$work/broken
cp -r "$app" "$broken"
rm -f "$broken/data/stars.jpg"
start "$broken" quarrymoth.exe --windowed --no-dialog
# The text is on stderr before the show's window closes and the box opens.
if wait_stderr 'data/stars.jpg not found' 300 && sleep 2 && wait_window "$title_pattern" 60; then
    sleep 1
    if kill -0 "$pid" 2>/dev/null; then
        pass "the error box waits for an answer"
        xdotool key Return
        finish 60
        if [ "$rc" = "$fatal_code" ]; then pass "Enter: exit code $rc"; else fail "Enter on the box: exit code $rc"; fi
    else
        finish 1
        fail "the program ended without waiting for the box (exit code $rc)"
    fi
else
    fail "no error box for the missing picture"
fi
stop_program

# --- --video: refused with one line, no box, the fatal code ------------------------
start "$app" quarrymoth.exe --no-dialog --video "$work/show.mp4"
finish 120
if [ "$rc" = "$fatal_code" ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q '^quarrymoth: --video is not available on Windows' "$work/err"; then
    pass "--video: one line, exit code $rc"
else
    fail "--video: exit code $rc"
fi

# --- --capture against the Linux build -------------------------------------------------
# Half a second (13 frames) from each of a few places in the show, one run each.
# Both builds render with the same llvmpipe from the same data, but the C
# libraries' float sinf, cosf, powf, expf and atan2f round differently in the
# last bit in about 1% of arguments (glibc against mingw-w64): a vertex moves
# by a fraction of a pixel and an edge pixel is covered or not. So: the
# headers equal, at most 1% of a frame's bytes different, most frames equal
# byte for byte (79 of 91 when this was written).
frames=0 identical=0 worst=0
for from in 0.5 6 11 17 23 29 35; do
    to=$(awk -v f="$from" 'BEGIN { print f + 0.07 }')
    mkdir -p "$work/linux-$from"
    SDL_VIDEODRIVER=offscreen QUARRYMOTH_NO_MESSAGE_BOXES=1 "$exe" --no-dialog --windowed --mode 640x480 \
        --capture "$work/linux-$from" --from "$from" --to "$to" >/dev/null 2>"$work/linux-err" ||
        { cat "$work/linux-err"; fail "Linux --capture from $from"; continue; }
    start "$app" quarrymoth.exe --no-dialog --windowed --mode 640x480 --capture "$work/windows-$from" \
        --from "$from" --to "$to"
    finish 300
    [ "$rc" = 0 ] || { fail "Windows --capture from $from: exit code $rc"; continue; }
    for f in "$work/linux-$from"/*.bmp; do
        frames=$((frames + 1))
        w=$work/windows-$from/$(basename "$f")
        size=$(stat -c %s "$f")
        if [ ! -f "$w" ] || [ "$(stat -c %s "$w")" != "$size" ]; then
            fail "pattern $from, $(basename "$f"): missing or of another size"
            continue
        fi
        cmp -s -n 54 "$f" "$w" || fail "pattern $from, $(basename "$f"): the headers differ"
        bytes=$(cmp -l "$f" "$w" | wc -l)
        [ "$bytes" = 0 ] && identical=$((identical + 1))
        [ "$bytes" -gt "$worst" ] && worst=$bytes
        if [ $((bytes * 100)) -gt "$size" ]; then
            fail "pattern $from, $(basename "$f"): $bytes of $size bytes differ"
        fi
    done
    no_alsa "--capture from $from"
done
if [ "$frames" -gt 0 ] && [ "$identical" -gt $((frames / 2)) ]; then
    pass "$frames frames at 640x480: $identical equal byte for byte, the others at most $worst bytes apart"
else
    fail "$frames frames at 640x480: only $identical equal byte for byte (the most bytes apart: $worst)"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
