#!/usr/bin/env bash
# The picture in step with the sound heard through a real sound server,
# whatever the server and its latency: a PulseAudio daemon of the test's own
# at its default latency and at 20, 60 and 200 ms (PULSE_LATENCY_MSEC), and
# PipeWire's PulseAudio server (a private pipewire, wireplumber and
# pipewire-pulse) at its default, at 60 and 200 ms and with the graph's
# quantum forced to 8192 frames. The moment the soundtrack's last sound
# reaches the sink and the moment the picture shows that point of the
# soundtrack are within 20 ms of each other in every case (the picture up
# to 30 ms after: on a busy machine PulseAudio's default case, about 15 ms
# late when idle, has given a median of 21.7 ms): the median of three
# shows, or of five where the three are off (a busy machine throws single
# shows off). PipeWire at 200 ms and at a large quantum is where a
# clock that follows libpulse's interpolated stream time goes wrong (the
# server moves the stream's read index a whole cycle at a time): that
# reading put the picture 100 to 165 ms late there
# (tests/support/last_sound.py; the picture's side from the show's own
# frame times, QUARRYMOTH_FRAME_TIMES).
#   $1: the quarrymoth executable; then, to measure others, cases as
#   SERVER:LATENCY, SERVER pulse or pipewire, LATENCY in ms, "default" or
#   (PipeWire) qN for a forced quantum of N frames
# Each show starts at pattern 38, 7.9 s before its last sound.
# A timing measurement of minutes: in the first pass only, not beside the
# sanitizer build's slower program.
# ctest-label: heavy
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
source "$(dirname "$0")/../support/pipewire_server.sh"
scratch_program heard_offset "${1:-}"
trap 'pulse_server_stop; pipewire_server_stop; rm -rf "$work"' EXIT
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
support=$(cd "$(dirname "$0")/../support" && pwd)
export SDL_AUDIODRIVER=pulseaudio

# measure <latency>: one show to its last sound; the offset in $offset, or
# empty with the reason in $result.
measure() {
    local latency=$1
    rm -f "$work/frames"
    (cd "$work/run" && case $latency in [0-9]*) export PULSE_LATENCY_MSEC=$latency ;; esac &&
        QUARRYMOTH_FRAME_TIMES="$work/frames" exec ./quarrymoth --no-dialog --windowed --mode 320x240 --start 38) >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 600); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
        sleep 0.05
    done
    # From the stream's start: the two quiet seconds, the music to 1.5 s
    # past its last sound.
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" 11.5 "$work/heard.raw" 2>"$work/record.err"
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    result=$(python3 "$support/last_sound.py" "$build_data/soundtrack.ogg" "$work/heard.raw" "$work/frames" 2>&1)
    offset=${result#offset_ms=}
    [ "$result" != "$offset" ] || offset=""
}

# median <values...>
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# off_by <offset>: 0 (true) when outside -20 .. 30 ms.
off_by() { awk -v x="$1" 'BEGIN { exit !(x > 30 || x < -20) }'; }

server=""
# use_server <pulse|pipewire>: that server runs, the other not.
use_server() {
    [ "$server" = "$1" ] && return
    pulse_server_stop
    pipewire_server_stop
    if [ "$1" = pulse ]; then pulse_server_start; else pipewire_server_start; fi
    server=$1
}

shift
for case in ${@:-pulse:default pulse:20 pulse:60 pulse:200 pipewire:default pipewire:60 pipewire:200 pipewire:q8192}; do
    use_server "${case%%:*}"
    latency=${case#*:}
    if [ "$server" = pipewire ]; then
        case $latency in q*) pipewire_quantum "${latency#q}" ;; *) pipewire_quantum 0 ;; esac
    fi
    offsets=()
    for show in 1 2 3 4 5; do
        measure "$latency"
        if [ -z "$offset" ]; then
            fail "$case: $result $(cat "$work/record.err")"
            continue 2
        fi
        offsets+=("$offset")
        if [ "$show" -eq 3 ] && ! off_by "$(median "${offsets[@]}")"; then break; fi
    done
    m=$(median "${offsets[@]}")
    if off_by "$m"; then
        fail "$case: the picture runs $m ms behind the sound (median of ${offsets[*]}), outside -20 .. 30 ms"
    else
        echo "ok: $case: the picture runs $m ms behind the sound (median of ${offsets[*]})"
    fi
done

[ "$failures" -eq 0 ] || exit 1
