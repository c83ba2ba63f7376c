#!/usr/bin/env bash
# The Windows release losing its sound device under Wine: the show plays
# through Wine's PulseAudio driver (winepulse) to a PulseAudio daemon of the
# test's own with one null sink, on a private Xvfb screen, in a Wine prefix
# of its own. The daemon is killed mid-show:
#   - started again a second later: one line says the sound was lost, one
#     that it came back, nothing else is said; the sound reaches the sink
#     again, the show goes on, and Escape ends it with exit code 0 within a
#     second;
#   - left dead: Escape still ends the show within a second.
#   $1: the Linux quarrymoth executable (its build folder holds data/)
# The zip is built as tests/windows/wine_e2e.sh builds it, into the same
# folder.
# ctest-label: heavy
# ctest-lock: windows-build
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
scratch_program wine_sound_loss "${1:-}"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
support=$source_dir/tests/support
win=$build/windows
title='"Quarrymoth" - Tarnfest 2005 Invitation by Ozl & Prunkel.'
title_pattern="^$(sed 's/[.]/[.]/g' <<<"$title")\$"

for tool in wine wineserver Xvfb xdotool unzip pactl parec; do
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

# A prefix of its own: windows unmanaged, Wine's PulseAudio driver.
wineboot -i >"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$work/wineboot.log" 2>&1
wineserver -w

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the show from pattern 37 (20.87 s of soundtrack) and waits for its
# stream on the server and its window; 1 when either does not come.
start_show() {
    (cd "$app" && exec wine quarrymoth.exe --no-dialog --windowed --mode 320x240 --start 37) >"$work/out" 2>"$work/err" &
    pid=$!
    local got=""
    for _ in $(seq 1200); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && { got=1; break; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$got" ] && wait_window "$title_pattern" 30
}

# quit <case>: Escape to the show's window; fails unless it ends with exit
# code 0 within a second.
quit() {
    local sent took
    sent=$(now_ms)
    xdotool key --window "$window" Escape
    finish 30
    took=$(($(now_ms) - sent))
    if [ "$rc" != 0 ]; then
        fail "$1: Escape: exit code $rc (timeout: still running 30 s later)"
        return 1
    elif [ "$took" -gt 1000 ]; then
        fail "$1: Escape ended the show $took ms after the key, more than a second"
        return 1
    fi
    quit_ms=$took
}

# Only the lost and back lines (and the timer lines Wine's console may not
# have) belong on the error stream.
other_lines() { grep -v -e 'the sound is lost' -e 'the sound is back' "$work/err" | tr -d '\r' | grep -c .; }

# --- killed and started again -------------------------------------------------
what="PulseAudio killed under Wine and started again"
if start_show; then
    sleep 4  # the two quiet seconds, then two of music
    kill -9 "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null
    pulse_pid=""
    if ! wait_stderr "the sound is lost" 10; then
        fail "$what: no line saying the sound was lost within 10 s"
    else
        sleep 1
        pulse_server_start
        back_ms=$(now_ms)
        if ! wait_stderr "the sound is back" 10; then
            fail "$what: no line saying the sound came back within 10 s of the server"
        else
            came=$(($(now_ms) - back_ms))
            python3 "$support/monitor_record.py" "$pulse_sink.monitor" 1.5 "$work/heard.raw" 2>"$work/record.err"
            peak=$(python3 - "$work/heard.raw" <<'PY'
import array, sys
raw = open(sys.argv[1], "rb").read()
s = array.array("h"); s.frombytes(raw[: len(raw) // 4 * 4])
print(max((abs(x) for x in s), default=0))
PY
)
            if ! kill -0 "$pid" 2>/dev/null; then
                finish 1
                fail "$what: the show ended by itself after the sound came back (exit code $rc)"
            elif [ "$peak" -le 328 ]; then
                fail "$what: no sound reached the sink after it came back (peak $peak)"
            elif quit "$what"; then
                lost=$(grep -c "the sound is lost" "$work/err")
                back=$(grep -c "the sound is back" "$work/err")
                if [ "$lost" -ne 1 ] || [ "$back" -ne 1 ]; then
                    fail "$what: $lost line(s) saying the sound was lost and $back saying it came back, expected one each"
                elif [ "$(other_lines)" -ne 0 ]; then
                    fail "$what: other lines on the error stream"
                else
                    echo "ok: $what: one line lost, one back ($came ms after the server), sound again (peak $peak)," \
                        "Escape ended it in $quit_ms ms"
                fi
            fi
        fi
    fi
else
    fail "$what: the show's stream or window did not come"
fi
[ -n "$pid" ] && { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }

# --- killed and left dead --------------------------------------------------------
what="PulseAudio killed under Wine and left dead"
if start_show; then
    sleep 4  # the two quiet seconds, then two of music
    kill -9 "$pulse_pid"
    wait "$pulse_pid" 2>/dev/null
    pulse_pid=""
    if ! wait_stderr "the sound is lost" 10; then
        fail "$what: no line saying the sound was lost within 10 s"
    else
        sleep 2
        if quit "$what"; then
            if [ "$(other_lines)" -ne 0 ]; then
                fail "$what: other lines on the error stream"
            else
                echo "ok: $what: one line lost, Escape ended it in $quit_ms ms"
            fi
        fi
    fi
else
    fail "$what: the show's stream or window did not come"
fi

[ "$failures" -eq 0 ] || exit 1
