#!/usr/bin/env bash
# The volume, mute and pause keys on what a listener hears, end to end: the
# show in a window on a private Xvfb screen, playing through a PulseAudio
# daemon of the test's own whose null sink's monitor is recorded. Keys from
# xdotool at known moments:
#   - M mutes: silence until M again, then the music is back at its level;
#   - Space pauses: silence until Space again (no stutter of the frozen
#     moment), then the music;
#   - a saved volume of 30% (the settings file) plays the same stretch of the
#     show at about 0.09 of the level (the square of the fraction), and a
#     key-down of + from there raises it.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: volume_keys_e2e.sh path/to/quarrymoth}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
for tool in Xvfb xdotool pulseaudio pactl parec python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done
support=$(cd "$(dirname "$0")/../support" && pwd)
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=pulseaudio QUARRYMOTH_NO_MESSAGE_BOXES=1 NO_AT_BRIDGE=1 GDK_BACKEND=x11
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/quarrymoth"
pid="" rec_pid=""
failures=0
pass() { echo "ok: $*"; }
source "$support/x_screen.sh"
source "$support/pulse_server.sh"
cleanup() {
    if [ -n "$rec_pid" ]; then kill "$rec_pid" 2>/dev/null; fi
    pulse_server_stop
    x_screen_stop
}
trap cleanup EXIT
x_screen_start 640x480
pulse_server_start

now() { date +%s.%N; }

# play NAME SECONDS: starts the show at pattern 8 and records the sink's
# monitor for SECONDS from a moment after its music starts into $work/NAME;
# sets $window. The keys are the caller's, while the recording runs.
play() {
    "$exe" --no-dialog --windowed --mode 320x240 --start 8 --timers >/dev/null 2>"$work/err" &
    pid=$!
    wait_stderr "precalc" 120 || { fail "$1: the show did not load"; return 1; }
    window=$(xdotool search --name 'Tarnfest 2005 Invitation' 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 2.5  # the two seconds before the music, and a little
    python3 "$support/monitor_record.py" "$pulse_sink.monitor" "$2" "$work/$1" 2>/dev/null &
    rec_pid=$!
    sleep 0.3
}

# stop: waits for the recording, then ends the show with Escape.
stop() {
    wait "$rec_pid"
    rec_pid=""
    xdotool key --window "$window" Escape
    finish 30
    [ "$rc" = 0 ] || fail "exit $rc after Escape"
}

key() {
    xdotool key --window "$window" "$1"
    echo "$1 $(now)" >>"$work/keys"
}

# level FILE FROM TO: the RMS level (of full scale) of the recording between
# two wall-clock moments.
level() {
    python3 - "$work/$1" "$2" "$3" <<'EOF'
import array, math, sys
path, t0, t1 = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
start = float(open(path + ".start").read())
samples = array.array("h", open(path, "rb").read())
a, b = int((t0 - start) * 44100) * 2, int((t1 - start) * 44100) * 2
part = samples[max(a, 0):max(b, 0)]
print("%.6f" % (math.sqrt(sum(s * s for s in part) / len(part)) / 32768 if part else -1))
EOF
}

at() { awk -v k="$1" -v n="${2:-1}" '$1 == k && ++c == n {print $2}' "$work/keys"; }
within() { awk -v a="$1" -v d="$2" 'BEGIN {printf "%.6f", a + d}'; }
compare() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN {exit !(op == "<" ? a < b : a > b)}'; }

# --- mute and pause at full volume -------------------------------------------
: >"$work/keys"
if play full 11; then
    echo "begin $(now)" >>"$work/keys"
    sleep 2
    key m
    sleep 2
    key m
    sleep 2
    key space
    sleep 2
    key space
    stop
    begin=$(at begin)
    loud1=$(level full "$begin" "$(within "$(at m 1)" -0.1)")
    muted=$(level full "$(within "$(at m 1)" 0.3)" "$(within "$(at m 2)" -0.1)")
    loud2=$(level full "$(within "$(at m 2)" 0.3)" "$(within "$(at space 1)" -0.1)")
    paused=$(level full "$(within "$(at space 1)" 0.3)" "$(within "$(at space 2)" -0.1)")
    loud3=$(level full "$(within "$(at space 2)" 0.4)" "$(within "$(at space 2)" 1.4)")
    echo "   levels: playing $loud1, muted $muted, playing $loud2, paused $paused, playing $loud3"
    compare "$loud1" ">" 0.01 && compare "$loud2" ">" 0.01 && compare "$loud3" ">" 0.01 &&
        pass "the music plays around the keys" || fail "no music where it should play"
    compare "$muted" "<" 0.0005 && pass "M mutes, M again unmutes" || fail "muted level $muted"
    compare "$paused" "<" 0.0005 && pass "a paused show is silent, and sounds again on resume" ||
        fail "paused level $paused"
fi
grep -qx "mute = 0" "$XDG_CONFIG_HOME/quarrymoth/settings.ini" || fail "the mute not saved as off"

# --- a saved volume of 30%, then + -------------------------------------------
printf 'version = 1\nvolume = 30\n' >"$XDG_CONFIG_HOME/quarrymoth/settings.ini"
: >"$work/keys"
if play low 5; then
    echo "begin $(now)" >>"$work/keys"
    sleep 2
    key plus
    stop
    low=$(level low "$(at begin)" "$(within "$(at plus)" -0.1)")
    raised=$(level low "$(within "$(at plus)" 0.3)" "$(within "$(at plus)" 2.0)")
    ratio=$(awk -v l="$low" -v f="$loud1" 'BEGIN {printf "%.3f", l / f}')
    echo "   levels: 30% $low ($ratio of full), after + $raised"
    compare "$ratio" ">" 0.03 && compare "$ratio" "<" 0.25 && pass "the saved volume plays at $ratio of full" ||
        fail "30% plays at $ratio of full"
    compare "$raised" ">" "$low" && pass "+ raises it" || fail "+ did not raise the level"
    grep -qx "volume = 40" "$XDG_CONFIG_HOME/quarrymoth/settings.ini" && pass "the new volume is saved" ||
        fail "not saved: $(cat "$XDG_CONFIG_HOME/quarrymoth/settings.ini")"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
