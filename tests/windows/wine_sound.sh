#!/usr/bin/env bash
# The Windows release's sound under Wine, through Wine's PulseAudio driver
# (winepulse) to a PulseAudio daemon of the test's own with one null sink,
# on a private Xvfb screen, in a Wine prefix of its own:
#   - the show's stream reaches the sink, and its first two seconds of music
#     have no dropout (no stretch of 10 ms or more of digital silence where
#     the soundtrack itself is not silent);
#   - the picture in step with the sound heard: the soundtrack's last sound
#     reaches the sink within 30 ms of the frame that shows it (median of
#     three shows; the show's own frame times, as tests/sound/heard_offset.sh;
#     on Linux through the same kind of server it is about +10 ms, under Wine
#     about +20: the bound is Linux's 20 and the 10 ms the goal allows Wine).
#   $1: the Linux quarrymoth executable (its build folder holds data/)
# The zip is built as tests/windows/wine_e2e.sh builds it, into the same
# folder (one at a time: CTest's lock on the Windows scripts).
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
scratch_program wine_sound "${1:-}"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
support=$source_dir/tests/support
win=$build/windows

for tool in wine wineserver Xvfb unzip pactl parec; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

if ! "$source_dir/scripts/build-windows" --linux-build "$build" "$win" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "FAIL: scripts/build-windows"
    exit 1
fi
zip=$(ls "$win"/quarrymoth-*-windows-x64.zip)
unzip -q "$zip" -d "$work/zip"
app=$(ls -d "$work"/zip/quarrymoth-*-windows-x64)

unset SDL_VIDEODRIVER SDL_AUDIODRIVER WAYLAND_DISPLAY
export QUARRYMOTH_NO_MESSAGE_BOXES=1
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid="" pid=""
source "$(dirname "$0")/../support/x_screen.sh"
stop_all() {
    if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null; fi
    wineserver -k 2>/dev/null
    pulse_server_stop
    x_screen_stop
}
trap stop_all EXIT
x_screen_start
pulse_server_start

# A prefix of its own (not wine_e2e's, which has no audio driver): windows
# unmanaged, Wine's PulseAudio driver.
wineboot -i >"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$work/wineboot.log" 2>&1
wineserver -w

# show <start pattern> <seconds to record>: one show; the monitor in
# $work/heard.raw, the frame times in $work/frames.
show() {
    rm -f "$work/frames"
    (cd "$app" && QUARRYMOTH_FRAME_TIMES="$(winepath -w "$work/frames" 2>/dev/null)" \
        exec wine quarrymoth.exe --no-dialog --windowed --mode 320x240 --start "$1") >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 1200); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" "$2" "$work/heard.raw" 2>"$work/record.err"
    kill -INT "$pid" 2>/dev/null
    finish 30
}

# --- no dropout at the start ---------------------------------------------------------
show 10 6
gap=$(python3 - "$work/heard.raw" <<'PY'
import array, sys
raw = open(sys.argv[1], "rb").read()
s = array.array("h"); s.frombytes(raw[: len(raw) // 4 * 4])
frames = len(s) // 2
loud = [i for i in range(frames) if abs(s[2 * i]) > 328 or abs(s[2 * i + 1]) > 328]
if not loud:
    print("none"); sys.exit()
first = loud[0]
# The longest run of exact zeros in the two seconds after the music starts
# (the soundtrack at pattern 10 is never silent that long).
longest = run = 0
for i in range(first, min(frames, first + 2 * 44100)):
    if s[2 * i] == 0 and s[2 * i + 1] == 0:
        run += 1
        longest = max(longest, run)
    else:
        run = 0
print("%.1f" % (longest / 44.1))
PY
)
if [ "$gap" = none ]; then
    fail "no sound reached the sink ($(cat "$work/record.err"))"
elif awk -v g="$gap" 'BEGIN { exit !(g >= 10) }'; then
    fail "a dropout of $gap ms in the music's first two seconds"
else
    echo "ok: the music's first two seconds without a dropout (the longest silence $gap ms)"
fi

# --- the picture in step -----------------------------------------------------------
offsets=()
for _ in 1 2 3; do
    show 38 11
    result=$(python3 "$support/last_sound.py" "$build_data/soundtrack.ogg" "$work/heard.raw" "$work/frames" 2>&1)
    offset=${result#offset_ms=}
    if [ "$result" = "$offset" ]; then
        fail "the heard offset: $result"
        break
    fi
    offsets+=("$offset")
done
if [ ${#offsets[@]} -eq 3 ]; then
    m=$(printf '%s\n' "${offsets[@]}" | sort -g | sed -n 2p)
    if awk -v x="$m" 'BEGIN { exit !(x > 30 || x < -30) }'; then
        fail "under Wine the picture runs $m ms behind the sound (median of ${offsets[*]}), more than 30 ms either way"
    else
        echo "ok: under Wine the picture runs $m ms behind the sound (median of ${offsets[*]})"
    fi
fi

[ "$failures" -eq 0 ] || exit 1
