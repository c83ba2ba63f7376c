#!/usr/bin/env bash
# The picture in step with the sound heard through a real sound server (a
# PulseAudio daemon of the test's own with one null sink), whatever the
# server's latency: at 20, 60 and 200 ms (PULSE_LATENCY_MSEC), the moment the
# soundtrack's last sound reaches the sink and the moment the picture shows
# that point of the soundtrack are within 20 ms of each other (the median of
# three shows)
# (tests/support/last_sound.py; the picture's side from the show's own frame
# times, QUARRYMOTH_FRAME_TIMES).
#   $1: the quarrymoth executable; then, to measure others, latencies in ms
#   or "default" (the server's own)
# Each show starts at pattern 38, 7.9 s before its last sound.
# A timing measurement of minutes: in the first pass only, not beside the
# sanitizer build's slower program.
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
scratch_program heard_offset "${1:-}"
trap 'pulse_server_stop; rm -rf "$work"' EXIT
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
support=$(cd "$(dirname "$0")/../support" && pwd)
export SDL_AUDIODRIVER=pulseaudio
pulse_server_start

# measure <latency>: one show to its last sound; the offset in $offset, or
# empty with the reason in $result.
measure() {
    local latency=$1
    rm -f "$work/frames"
    (cd "$work/run" && if [ "$latency" != default ]; then export PULSE_LATENCY_MSEC=$latency; fi &&
        QUARRYMOTH_FRAME_TIMES="$work/frames" exec ./quarrymoth --no-dialog --windowed --mode 320x240 --start 38) >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 600); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
        sleep 0.05
    done
    # From the music's start to 1.5 s past its last sound.
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" 9.5 "$work/heard.raw" 2>"$work/record.err"
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    result=$(python3 "$support/last_sound.py" "$build_data/soundtrack.ogg" "$work/heard.raw" "$work/frames" 2>&1)
    offset=${result#offset_ms=}
    [ "$result" != "$offset" ] || offset=""
}

# Three shows a latency, judged by their median: one show can be thrown off by
# a busy machine (the audio thread scheduled late).
shift
for latency in ${@:-20 60 200}; do
    offsets=()
    for _ in 1 2 3; do
        measure "$latency"
        if [ -z "$offset" ]; then
            fail "PULSE_LATENCY_MSEC=$latency: $result $(cat "$work/record.err")"
            continue 2
        fi
        offsets+=("$offset")
    done
    median=$(printf '%s\n' "${offsets[@]}" | sort -g | sed -n 2p)
    if awk -v x="$median" 'BEGIN { exit !(x > 20 || x < -20) }'; then
        fail "PULSE_LATENCY_MSEC=$latency: the picture runs $median ms behind the sound (median of ${offsets[*]}), more than 20 ms either way"
    else
        echo "ok: PULSE_LATENCY_MSEC=$latency: the picture runs $median ms behind the sound (median of ${offsets[*]})"
    fi
done

[ "$failures" -eq 0 ] || exit 1
