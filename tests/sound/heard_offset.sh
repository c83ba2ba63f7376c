#!/usr/bin/env bash
# The picture in step with the sound heard through a real sound server (a
# PulseAudio daemon of the test's own with one null sink), whatever the
# server's latency: at 20, 60 and 200 ms (PULSE_LATENCY_MSEC), the moment the
# soundtrack's last sound reaches the sink and the moment the picture shows
# that point of the soundtrack are within 20 ms of each other
# (tests/support/last_sound.py; the picture's side from the show's own frame
# times, QUARRYMOTH_FRAME_TIMES).
#   $1: the quarrymoth executable; then, to measure others, latencies in ms
#   or "default" (the server's own)
# Each show starts at pattern 38, 7.9 s before its last sound.
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
scratch_program heard_offset "${1:-}"
trap 'pulse_server_stop; rm -rf "$work"' EXIT
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
support=$(cd "$(dirname "$0")/../support" && pwd)
export SDL_AUDIODRIVER=pulseaudio
pulse_server_start

shift
for latency in ${@:-20 60 200}; do
    rm -f "$work/frames"
    (cd "$work/run" && if [ "$latency" != default ]; then export PULSE_LATENCY_MSEC=$latency; fi &&
        QUARRYMOTH_FRAME_TIMES="$work/frames" exec ./quarrymoth --no-dialog --windowed --mode 320x240 --start 38) >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 600); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
        sleep 0.05
    done
    # From the music's start to 1.5 s past its last sound.
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" 9.5 "$work/heard.raw" 2>"$work/record.err" &
    recorder=$!
    sleep 4
    # What the server says of the show's stream, for the log.
    server=$(pactl list sink-inputs | awk '/Buffer Latency|Sink Latency/ { printf "%s %s %s; ", $1, $3, $4 }')
    wait "$recorder"
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    result=$(python3 "$support/last_sound.py" "$build_data/soundtrack.ogg" "$work/heard.raw" "$work/frames" 2>&1)
    offset=${result#offset_ms=}
    if [ "$result" = "$offset" ]; then
        fail "PULSE_LATENCY_MSEC=$latency: $result $(cat "$work/record.err")"
    elif awk -v x="$offset" 'BEGIN { exit !(x > 20 || x < -20) }'; then
        fail "PULSE_LATENCY_MSEC=$latency: the picture runs $offset ms behind the sound, more than 20 ms either way (server: $server) $(cat "$work/record.err")"
    else
        echo "ok: PULSE_LATENCY_MSEC=$latency: the picture runs $offset ms behind the sound (server: $server) $(cat "$work/record.err")"
    fi
done

[ "$failures" -eq 0 ] || exit 1
