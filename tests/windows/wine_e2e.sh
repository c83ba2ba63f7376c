#!/usr/bin/env bash
# The Windows release under Wine on a private Xvfb screen with no window
# manager, in a Wine prefix of its own under the build folder:
#   - builds the zip with scripts/build-windows into BUILD/windows/ (the
#     libraries are built once there and reused) and unpacks it into folders
#     named in accented Latin and in Japanese, with spaces; the exe carries
#     its icon, manifest and version information;
#   - builds the test's own Windows tools (tests/windows/tools/): a stand-in
#     ffmpeg.exe and a probe that reads windows' texts and starts the
#     program as a double-click does;
#   - the settings dialog appears and has the keyboard, "Desktop (WxH)" in
#     real pixels, also at 144 dpi; Enter starts the show, which runs until
#     Escape ends it with exit code 0;
#   - a picture missing from data/: the error box, titled with the show's
#     title, waits for an answer; Enter gives the fatal exit code;
#   - the program alone, without data/: the box names its folder (in
#     Japanese, with Windows separators) and says to extract the whole zip;
#   - a bad option with no console: a box with one line and --help;
#   - --video through the stand-in encoder: the frames and the soundtrack
#     it was given, a video ended early keeping its frames, a failing
#     encoder's own words and a stalled one, each with the old file kept,
#     the message saying where ffmpeg.exe was looked for, --jobs 2 refused
#     with one line, and an encoder that does not outlive a killed program;
#   - --capture of a set of show times at 640x480 into an accented folder
#     writes frames equal to the Linux build's within the C libraries'
#     rounding (below);
#   - nothing of ALSA on stderr: the prefix has no audio driver, and the
#     program plays silently on SDL's dummy device.
#   $1: the Linux quarrymoth executable (its build folder holds data/)
# ctest-label: heavy
# ctest-lock: windows-build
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
pass "$(basename "$zip") built in $((SECONDS - started)) s ($(stat -c %s "$zip") bytes)"
# Folders named as users name them: accents, another script, spaces.
latin="$work/Démo Ünïcode Folder" cjk="$work/デモ フォルダ"
mkdir -p "$latin" "$cjk"
unzip -q "$zip" -d "$latin"
unzip -q "$zip" -d "$cjk"
app=$(ls -d "$latin"/quarrymoth-*-windows-x64)
app_cjk=$(ls -d "$cjk"/quarrymoth-*-windows-x64)
for f in quarrymoth.exe data/soundtrack.ogg LICENSE.txt README.txt; do
    [ -f "$app/$f" ] || fail "the zip has no $f"
done
grep -q 'PHOTOSENSITIVITY WARNING' "$app/README.txt" || fail "README.txt has no photosensitivity warning"
grep -q 'five switches' "$app/README.txt" || fail "README.txt does not list the five switches"
# The resources: the manifest, the icon (7 sizes) and the version information.
exe_bytes=$(od -An -v -tx1 "$app/quarrymoth.exe" | tr -d ' \n')
has_text() { grep -q "$(printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n')" <<<"$exe_bytes"; }
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
for text in PerMonitorV2 Microsoft.Windows.Common-Controls 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    has_text "$text" || fail "the exe's manifest has no $text"
done
for text in ProductName FileDescription "$(grep -m1 '^Copyright ' "$source_dir/LICENSE")"; do
    grep -q "$(utf16 "$text" | od -An -v -tx1 | tr -d ' \n')" <<<"$exe_bytes" || fail "the exe's version information has no '$text'"
done
pass "the exe carries its manifest and version information ($(stat -c %s "$app/quarrymoth.exe") bytes)"
unset exe_bytes
# No build folder in the exe: the same zip from any checkout.
if strings -a "$app/quarrymoth.exe" | grep -qF -e "$source_dir" -e "$win"; then
    fail "the exe names a build folder: $(strings -a "$app/quarrymoth.exe" | grep -F -e "$source_dir" -e "$win" | head -2)"
else
    pass "no build folder in the exe"
fi

# The test's Windows tools: the stand-in encoder and the probe.
tools=$work/tools
mkdir -p "$tools"
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -o "$tools/ffmpeg.exe" "$source_dir/tests/windows/tools/fake_encoder.c" -lshell32 &&
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -mwindows -o "$tools/wine_probe.exe" \
    "$source_dir/tests/windows/tools/wine_probe.c" -lshell32 || { echo "FAIL: the test's Windows tools"; exit 1; }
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
# The texts of the visible windows titled $1 (the probe: a box's text, a dialog's controls).
window_texts() { wine "$tools/wine_probe.exe" texts "$1" 2>/dev/null | tr -d '\r'; }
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
screen_size=$(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
start "$app" quarrymoth.exe --windowed --timers
if wait_window '^VARN$' 120; then
    pass "the settings dialog is up with the keyboard (in $(basename "$latin"))"
    dialog_width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *\([0-9]*\)x.*/\1/p')
    desktop=$(window_texts VARN | grep '^Desktop')
    if [ "$desktop" = "Desktop ($screen_size)" ]; then pass "the dialog offers $desktop"; else fail "the dialog offers '$desktop', the screen is $screen_size"; fi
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

# --- at 144 dpi (a 150% screen): the dialog grows, the desktop stays in real pixels --------
# Wine's DPI setting; it does not stretch a program that declares no DPI
# awareness as Windows does, so only the awareness's own effects show here.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -w
start "$app" quarrymoth.exe --windowed
if wait_window '^VARN$' 120; then
    wide_width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *\([0-9]*\)x.*/\1/p')
    desktop=$(window_texts VARN | grep '^Desktop')
    if [ "$desktop" = "Desktop ($screen_size)" ] && [ "$((wide_width * 100))" -ge "$((dialog_width * 130))" ]; then
        pass "at 144 dpi: the dialog ${dialog_width} -> ${wide_width} pixels wide, $desktop"
    else
        fail "at 144 dpi: the dialog ${dialog_width} -> ${wide_width} pixels wide, '$desktop' (the screen is $screen_size)"
    fi
    xdotool key Escape
    finish 60
else
    fail "no settings dialog at 144 dpi"
fi
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -w

stop_program() { if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null; pid=""; fi; }
stop_program

# --- a missing picture: the error box, Enter, the fatal code ------------------------
broken=$cjk/broken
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

# --- the program alone: the box names its folder and says to extract the zip ------------
alone=$cjk/alone
mkdir -p "$alone"
cp "$app/quarrymoth.exe" "$alone/"
alone_windows=$(winepath -w "$alone" 2>/dev/null)
expected="data/ not found: looked in $alone_windows\\data; extract the whole zip, the data folder with the program, and start it there"
start "$alone" quarrymoth.exe --no-dialog
if wait_window "$title_pattern" 120 && sleep 1; then
    said=$(window_texts "$title" | grep -F 'not found')
    if [ "$said" = "$expected" ]; then pass "the box for the program alone: $said"; else fail "the box says '$said', not '$expected'"; fi
    xdotool key Return
    finish 60
    [ "$rc" = "$fatal_code" ] || fail "the program alone: exit code $rc"
else
    fail "no box for the program alone"
fi
stop_program

# --- a bad option with no console (a double-click, a shortcut): a box ---------------------
(cd "$app" && exec wine "$tools/wine_probe.exe" detached quarrymoth.exe --bogus) >"$work/out" 2>"$work/err" &
pid=$!
if wait_window "$title_pattern" 120 && sleep 1; then
    said=$(window_texts "$title" | grep -v -e '^OK$' -e '^$' | tr '\n' '|')
    case $said in
        "unknown option '--bogus'|See --help"*) said=${said%|}; pass "a bad option with no console: the box says ${said//|/ / }" ;;
        *) fail "a bad option with no console: the box says '$said'" ;;
    esac
    xdotool key Return
    finish 60
    [ "$rc" = 2 ] || fail "the bad option's box: exit code $rc"
else
    fail "no box for a bad option with no console"
fi
stop_program

# --- --help: what this system has -------------------------------------------------------
start "$app" quarrymoth.exe --help
finish 60
if grep -q -- '--video FILE' "$work/out" && ! grep -q -- '--jobs' "$work/out"; then
    pass "--help lists --video and not --jobs"
else
    fail "--help on Windows: $(grep -E -- '--video|--jobs' "$work/out")"
fi

# --- --video through the stand-in encoder ----------------------------------------------------
videos="$work/Vidéos 映像"
mkdir -p "$videos"
video_windows="$(winepath -w "$videos" 2>/dev/null)\\show été.mp4"
video="$videos/show été.mp4"
start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 6.2
finish 120
if [ "$rc" = "$fatal_code" ] && [ "$(wc -l <"$work/err")" = 1 ] &&
    grep -qF "quarrymoth: --video needs ffmpeg.exe: not beside the program ($(winepath -w "$app")\\) nor in a folder on PATH" "$work/err"; then
    pass "--video without ffmpeg.exe: one line naming where it looked"
else
    fail "--video without ffmpeg.exe: exit code $rc"
fi
cp "$tools/ffmpeg.exe" "$app/"
echo "yesterday's video" >"$video"
start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 6.2
finish 300
frames=$(sed -n 's/.* written, \([0-9]*\) frames .*/\1/p' "$work/err")
# The stretch's length within a frame of the frames' (the last frame's start is in it).
length=$(sed -n 's/^length //p' "$video")
expected="frames $frames|size 640x480|fps 60|from 41.739|length $length|audio $(stat -c %s "$app/data/soundtrack.ogg")|"
if [ "$rc" = 0 ] && [ -n "$frames" ] && [ "$(tr '\n' '|' <"$video")" = "$expected" ] &&
    awk -v l="$length" -v n="$frames" 'BEGIN { exit !(l > (n - 1) / 60 && l <= n / 60 + 0.001) }'; then
    pass "--video: the encoder took $frames frames of 640x480 and the soundtrack's stretch into '$(basename "$video")'"
else
    fail "--video: exit code $rc, the encoder wrote '$(tr '\n' '|' <"$video")', not '$expected'"
fi
no_alsa "--video"
ls "$videos" | grep -q part && fail "--video left a temporary file: $(ls "$videos")"
# Ended early (Escape in its window: the same path as the first Ctrl+C,
# which Wine does not pass to a GUI program): the frames so far replace the
# old file.
echo "yesterday's video" >"$video"
beat=$app/fake-encoder.frames
rm -f "$beat"
QUARRYMOTH_FAKE_ENCODER=slow=100 start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 7
for _ in $(seq 600); do grep -q '^frames [1-9][0-9]' "$beat" 2>/dev/null && break; sleep 0.2; done
for w in $(xdotool search --onlyvisible --name "$title_pattern" 2>/dev/null); do xdotool key --window "$w" Escape; done
finish 120
taken=$(sed -n 's/^frames //p' "$video")
if [ "$rc" = 0 ] && [ -n "$taken" ] &&
    grep -qF "quarrymoth: video: stopped after $taken of " "$work/err" && grep -qF "; $video_windows holds the " "$work/err"; then
    pass "a video ended early: its $taken frames replace the old file"
else
    fail "a video ended early: exit code $rc, the file holds '$(head -c 40 "$video")'"
fi
rm -f "$beat"
echo "yesterday's video" >"$video"
QUARRYMOTH_FAKE_ENCODER=fail start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 6.2
finish 120
if [ "$rc" = "$fatal_code" ] && [ "$(cat "$video")" = "yesterday's video" ] &&
    grep -qF "quarrymoth: ffmpeg failed writing $video_windows (exit code 1): fake encoder: Unknown encoder 'libx264'" "$work/err"; then
    pass "a failing encoder: its own words shown, the old file kept"
else
    fail "a failing encoder: exit code $rc, the file holds '$(head -c 40 "$video")'"
fi
ls "$videos" | grep -q part && fail "the failed video left a temporary file: $(ls "$videos")"
# An encoder that takes nothing and does nothing: stopped after the stall
# limit (60 s), the old file kept, no temporary file left.
QUARRYMOTH_FAKE_ENCODER=stall start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 6.2
finish 300
if [ "$rc" = "$fatal_code" ] && [ "$(cat "$video")" = "yesterday's video" ] &&
    grep -qF "quarrymoth: ffmpeg stalled writing $video_windows: no frame taken and no work done for 60 s" "$work/err" &&
    ! ls "$videos" | grep -q part; then
    pass "a stalled encoder: stopped after 60 s, the old file kept"
else
    fail "a stalled encoder: exit code $rc, in the folder: $(ls "$videos" | tr '\n' ' ')"
fi
start "$app" quarrymoth.exe --video "$video_windows" --jobs 2
finish 120
if [ "$rc" = "$fatal_code" ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q '^quarrymoth: --jobs 2: on Windows' "$work/err"; then
    pass "--jobs 2: one line, exit code $rc"
else
    fail "--jobs 2: exit code $rc"
fi
# Killed while its encoder still works (one that never ends by itself): the
# job object ends the encoder with the program.
beat=$app/fake-encoder.frames
rm -f "$beat"
QUARRYMOTH_FAKE_ENCODER=slow=50,linger start "$app" quarrymoth.exe --video "$video_windows" --from 6 --to 6.1
for _ in $(seq 600); do grep -q '^lingering' "$beat" 2>/dev/null && break; sleep 0.2; done
sleep 1
before=$(cat "$beat" 2>/dev/null)
stop_program
sleep 2
after=$(cat "$beat" 2>/dev/null)
sleep 1
if [ "${before%% *}" = lingering ] && [ "$after" = "$(cat "$beat" 2>/dev/null)" ]; then
    pass "the encoder ended with the killed program ($after)"
else
    fail "the encoder outlived the killed program ('$before', then '$after', then '$(cat "$beat" 2>/dev/null)')"
fi
rm -f "$app/ffmpeg.exe" "$beat" "$videos"/*.part-*

# --- --capture against the Linux build -------------------------------------------------
# Half a second (13 frames) from each of a few places in the show, one run each.
# Both builds render with the same llvmpipe from the same data, but the C
# libraries' float sinf, cosf, powf, expf and atan2f round differently in the
# last bit in about 1% of arguments (glibc against mingw-w64): a vertex moves
# by a fraction of a pixel and an edge pixel is covered or not. So: the
# headers equal, at most 1% of a frame's bytes different, most frames equal
# byte for byte (79 of 91 when this was written).
# The frames go to an accented folder, from the program in the Japanese one.
captures="$work/Sortie été"
frames=0 identical=0 worst=0
for from in 0.5 6 11 17 23 29 35; do
    to=$(awk -v f="$from" 'BEGIN { print f + 0.07 }')
    mkdir -p "$work/linux-$from"
    SDL_VIDEODRIVER=offscreen QUARRYMOTH_NO_MESSAGE_BOXES=1 "$exe" --no-dialog --windowed --mode 640x480 \
        --capture "$work/linux-$from" --from "$from" --to "$to" >/dev/null 2>"$work/linux-err" ||
        { cat "$work/linux-err"; fail "Linux --capture from $from"; continue; }
    start "$app_cjk" quarrymoth.exe --no-dialog --windowed --mode 640x480 \
        --capture "$(winepath -w "$captures")\\windows-$from" --from "$from" --to "$to"
    finish 300
    [ "$rc" = 0 ] || { fail "Windows --capture from $from: exit code $rc"; continue; }
    for f in "$work/linux-$from"/*.bmp; do
        frames=$((frames + 1))
        w=$captures/windows-$from/$(basename "$f")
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
