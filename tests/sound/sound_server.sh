#!/usr/bin/env bash
# The show through a real sound server (a PulseAudio daemon of the test's own
# with one null sink; then PipeWire's, a private pipewire, wireplumber and
# pipewire-pulse), when the server misbehaves:
#   - SIGINT while the sink is suspended ends the program within a second;
#   - the server killed and started again mid-show, the only sink removed
#     and added back, and PipeWire's three killed and started again: one
#     line says the sound was lost, one that it came back; the sound is heard
#     again within 3 s, in step (the soundtrack's last sound reaches the sink
#     within 100 ms of the frame that shows it, by the show's own frame
#     times), and the show ends on time;
#   - PipeWire without its PulseAudio server (our own stream finds no
#     server): SDL's PipeWire driver plays the show, its sound reaches the
#     sink, nothing is said on the terminal, and the show ends on time.
#   $1: the quarrymoth executable
# Each show starts at pattern 37: 20.87 s of soundtrack to its end, the last
# 6 s of it silent.
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
source "$(dirname "$0")/../support/pulse_server.sh"
source "$(dirname "$0")/../support/pipewire_server.sh"
scratch_program sound_server "${1:-}"
trap 'pulse_server_stop; pipewire_server_stop; rm -rf "$work"' EXIT
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
support=$(cd "$(dirname "$0")/../support" && pwd)

export SDL_AUDIODRIVER=pulseaudio
start=37
rest_ms=20870  # 278.26 s of soundtrack less 37 patterns
pulse_server_start

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the show in the background ($pid); returns once its stream is on the
# server, with the moment its music starts in $music_ms (the stream plays
# silence through the two quiet seconds before the music).
start_show() {
    rm -f "$work/frames"
    (cd "$work/run" && QUARRYMOTH_FRAME_TIMES="$work/frames" exec ./quarrymoth --no-dialog --windowed --mode 320x240 \
        --start $start) >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 600); do
        if [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; then
            music_ms=$(($(now_ms) + 2000))
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "the show's stream never reached the server"
    kill -9 "$pid" 2>/dev/null
    return 1
}

# wait_exit <seconds>: waits for $pid; $rc, and $exit_ms the moment it ended.
wait_exit() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.02; done
    exit_ms=$(now_ms)
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        rc=timeout
    else
        wait "$pid"
        rc=$?
    fi
}

# --- SIGINT while the sink is suspended --------------------------------------
if start_show; then
    sleep 1.5
    pactl suspend-sink "$pulse_sink" 1
    sleep 1
    sent_ms=$(now_ms)
    kill -INT "$pid"
    wait_exit 30
    took=$((exit_ms - sent_ms))
    if [ "$rc" != 0 ]; then
        fail "SIGINT while the sink is suspended: exit code $rc (timeout: still running 30 s later)"
    elif [ "$took" -gt 1000 ]; then
        fail "SIGINT while the sink is suspended: ended $took ms after the signal, more than a second"
    else
        echo "ok: SIGINT while the sink is suspended: ended $took ms after the signal"
    fi
    pactl suspend-sink "$pulse_sink" 0
fi

# fault_case <case> <command that takes the sound away> <command that brings it back>
fault_case() {
    local what=$1 away=$2 back=$3
    start_show || return
    sleep 4
    away_ms=$(now_ms)
    eval "$away"
    sleep 1
    eval "$back"
    back_ms=$(now_ms)
    # The sink's sound from now until the show has ended.
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" 19 "$work/heard.raw" 2>"$work/record.err" &
    local recorder=$!
    wait_exit 60
    wait "$recorder"
    local lost came
    lost=$(grep -c "the sound is lost" "$work/err")
    came=$(grep -c "the sound is back" "$work/err")
    if [ "$rc" != 0 ]; then
        fail "$what: exit code $rc"
        return
    fi
    if [ "$lost" -ne 1 ] || [ "$came" -ne 1 ]; then
        fail "$what: $lost line(s) saying the sound was lost and $came saying it came back, expected one each"
        return
    fi
    # When the recording first and last holds sound (wall-clock ms).
    local heard
    heard=$(python3 - "$work/heard.raw" <<'PY'
import array, sys
raw = open(sys.argv[1], "rb").read()
start = float(open(sys.argv[1] + ".start").read())
s = array.array("h")
s.frombytes(raw[: len(raw) // 4 * 4])
loud = [i // 2 for i in range(0, len(s), 2) if abs(s[i]) > 328 or abs(s[i + 1]) > 328]
if loud:
    print("%d %d" % ((start + loud[0] / 44100) * 1000, (start + loud[-1] / 44100) * 1000))
PY
)
    if [ -z "$heard" ]; then
        fail "$what: no sound reached the sink after it came back"
        cat "$work/record.err"
        return
    fi
    local first length in_step
    first=$(( ${heard% *} - back_ms ))
    length=$((exit_ms - music_ms))
    # The frame that showed the soundtrack's last sound against the moment
    # it reached the sink.
    in_step=$(python3 "$support/last_sound.py" "$build_data/soundtrack.ogg" "$work/heard.raw" "$work/frames" 2>&1)
    in_step=${in_step#offset_ms=}
    in_step=${in_step%.*}
    if [ "$first" -gt 3000 ]; then
        fail "$what: the sound came back $first ms after the server did, more than 3 s"
    elif ! [ "$in_step" -eq "$in_step" ] 2>/dev/null; then
        fail "$what: no offset of the picture against the sound: $in_step"
    elif [ "${in_step#-}" -gt 100 ]; then
        fail "$what: the soundtrack's last sound reached the sink $in_step ms from the frame that shows it"
    elif [ $((length - rest_ms)) -gt 300 ] || [ $((rest_ms - length)) -gt 300 ]; then
        fail "$what: the show lasted $length ms from its music's start, expected $rest_ms"
    else
        echo "ok: $what: lost at +$((away_ms - music_ms)) ms, back at +$((back_ms - music_ms)) ms; sound again" \
            "$first ms later; last sound $in_step ms from its frame; show $length ms (expected $rest_ms)"
    fi
}

restart_server='kill -9 $pulse_pid; wait $pulse_pid 2>/dev/null'
fault_case "server killed and restarted" "$restart_server" "pulse_server_start"
sink_module() { pactl list short modules | awk '$2 == "module-null-sink" { print $1 }'; }
fault_case "the only sink removed and added back" 'pactl unload-module $(sink_module)' \
    'pactl load-module module-null-sink sink_name=$pulse_sink rate=44100 >/dev/null'

pulse_server_stop
pipewire_server_start
fault_case "PipeWire (pipewire, wireplumber, pipewire-pulse) killed and restarted" 'pipewire_server_kill 9' \
    'pipewire_server_start'

# --- PipeWire without pipewire-pulse -------------------------------------------
kill "$pipewire_pulse_pid" && wait "$pipewire_pulse_pid" 2>/dev/null
pipewire_pulse_pid=""
# From pattern 39: 6.95 s of soundtrack, sound in its first second, after
# the two quiet seconds; measured from the program's start, so its loading
# too (up to a few seconds in the sanitizer build on a busy machine).
rest39_ms=8950
music_ms=$(now_ms)
(unset SDL_AUDIODRIVER && cd "$work/run" && exec ./quarrymoth --no-dialog --windowed --mode 320x240 --start 39) \
    >"$work/out" 2>"$work/err" &
pid=$!
pw-record --target "$pulse_sink" -P '{ stream.capture.sink = true }' --rate 44100 --channels 2 --format s16 \
    "$work/pw.wav" 2>"$work/record.err" &
recorder=$!
wait_exit 60
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
peak=$(python3 - "$work/pw.wav" <<'PY'
import array, sys, wave
try:
    w = wave.open(sys.argv[1])
    s = array.array("h"); s.frombytes(w.readframes(w.getnframes()))
    print(max((abs(x) for x in s), default=0))
except Exception as e:
    print("none (%s)" % e)
PY
)
length=$((exit_ms - music_ms))
what="PipeWire without pipewire-pulse"
if [ "$rc" != 0 ]; then
    fail "$what: exit code $rc"
elif [ -s "$work/err" ]; then
    fail "$what: the program said something on its error stream"
elif ! [ "$peak" -gt 328 ] 2>/dev/null; then
    fail "$what: no sound reached the sink (peak $peak; $(cat "$work/record.err"))"
elif [ $((length - rest39_ms)) -gt 4000 ] || [ $((rest39_ms - length)) -gt 300 ]; then
    fail "$what: the show lasted $length ms from its start, expected $rest39_ms and its loading"
else
    echo "ok: $what: SDL's driver played it (peak $peak), show $length ms (expected $rest39_ms and its loading)"
fi

[ "$failures" -eq 0 ] || exit 1
