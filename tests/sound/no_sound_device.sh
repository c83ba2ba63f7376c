#!/usr/bin/env bash
# The show without a sound device: where none can be opened, one warning line
# says so and the show plays to its end on SDL's silent dummy device, in real
# time, with exit code 0; --mute plays the same way on purpose, without the
# warning; a soundtrack that cannot be read is still fatal.
#   $1: the quarrymoth executable
# Each run starts half a pattern before the end (about 3.5 s of show after the
# two-second pause), so "it played" shows as a run that ended by itself no
# sooner than that.
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program no_sound_device "${1:-}"

if [ -d "$build_data" ]; then
    for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
fi
warning='quarrymoth: no sound device ('
fallback='playing silently in real time'
# The two-second pause and the last 3.48 s of the soundtrack, less a margin.
shortest_ms=5000

# run <case> <audio driver> <expected exit code> <options...>: the run's error
# stream in $work/err, its duration in $ms; 1 when it exited as expected.
run() {
    local what=$1 driver=$2 expected=$3 status start end
    shift 3
    start=$(date +%s%N)
    SDL_AUDIODRIVER=$driver timeout 240 "$work/run/quarrymoth" --no-dialog --windowed "$@" \
        >"$work/out" 2>"$work/err"
    status=$?
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ "$status" -ne "$expected" ]; then
        fail "$what: exit code $status, expected $expected (124: still running after 240 s)"
        return 1
    fi
    return 0
}

# The error stream less the profiling lines ("<name> in <seconds>s").
messages() { grep -Ev '^[A-Za-z_0-9]+ in [0-9.]+s$' "$work/err"; }

# expect_played <case> <warnings expected (0 or 1)>
expect_played() {
    local what=$1 warnings=$2 lines
    lines=$(messages | wc -l)
    if [ "$(grep -cF -- "$warning" "$work/err")" -ne "$warnings" ]; then
        fail "$what: expected $warnings no-sound-device warning(s)"
    elif [ "$warnings" -eq 1 ] && ! grep -F -- "$warning" "$work/err" | grep -qF -- "$fallback"; then
        fail "$what: the warning does not say the show plays silently"
    elif [ "$lines" -ne "$warnings" ]; then
        fail "$what: $lines lines of messages, expected $warnings"
    elif [ "$ms" -lt "$shortest_ms" ]; then
        fail "$what: ended after $ms ms, before the end of the show could be reached in real time"
    else
        echo "ok: $what: exit 0 after $ms ms; messages: $(messages | head -n 1)"
    fi
}

# A driver that exists nowhere: the device cannot be opened on any machine.
if run "unknown audio driver" no-such-driver 0 --start 39.4; then
    expect_played "unknown audio driver" 1
fi

# ALSA without a sound card: SDL's own choice on such a machine. The ALSA
# library's configuration errors stay off the terminal.
if [ -e /proc/asound/cards ] && ! grep -q 'no soundcards' /proc/asound/cards; then
    echo "skipped: ALSA without a sound card (this machine has one)"
elif run "ALSA without a sound card" alsa 0 --start 39.4; then
    expect_played "ALSA without a sound card" 1
fi

# --mute never asks for a device: no warning even where none could be opened.
if run "--mute" no-such-driver 0 --mute --start 39.4; then
    expect_played "--mute" 0
fi
if run "--mute on the test environment's device" dummy 0 --mute --start 39.4; then
    expect_played "--mute on the test environment's device" 0
fi

# The silent device does not hide a soundtrack that cannot be read.
rm "$work/run/data/soundtrack.ogg"
: >"$work/run/data/soundtrack.ogg"
if run "no device and an empty soundtrack" no-such-driver "$fatal_code"; then
    if ! grep -qF "data/soundtrack.ogg: Error loading file" "$work/err"; then
        fail "no device and an empty soundtrack: no fatal message naming the soundtrack"
    else
        echo "ok: no device and an empty soundtrack: exit $fatal_code, $(messages | tail -n 1)"
    fi
fi

[ "$failures" -eq 0 ] || exit 1
