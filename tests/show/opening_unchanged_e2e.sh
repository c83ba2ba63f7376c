#!/usr/bin/env bash
# The opening does not flash as made, so "Reduce flashing" leaves it alone:
# the frames from 3 s to the record's second pattern (6.9 s), captured with
# and without --reduce-flashing (through the screen's flash limiter), are the
# same byte for byte; later, where the safe forms begin, they differ.
#   $1: the quarrymoth executable
set -u
exe=${1:?usage: opening_unchanged_e2e.sh path/to/quarrymoth}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
failures=0

# capture NAME FROM TO [OPTIONS...]
capture() {
    local name=$1 from=$2 to=$3
    shift 3
    mkdir "$work/$name"
    if ! "$exe" --capture "$work/$name" --mode 320x240 --fps 30 --from "$from" --to "$to" "$@" 2>"$work/$name.err"; then
        echo "FAIL: the $name capture did not run"
        tail -n 5 "$work/$name.err"
        exit 1
    fi
}

# compare A B FIRST LAST: prints the number of frames FIRST..LAST (from 1)
# that differ, and of frames
compare() {
    local n=0 differ=0 f i=0
    for f in "$work/$1"/prk*.bmp; do
        i=$((i + 1))
        [ "$i" -ge "$3" ] && [ "$i" -le "$4" ] || continue
        n=$((n + 1))
        cmp -s "$f" "$work/$2/$(basename "$f")" || differ=$((differ + 1))
    done
    echo "$differ $n"
}

# From the start (a capture from a later place begins with the limiter's
# fade-in, as a seek does) to pattern 1.2, 30 frames a second. The opening is
# planned as made up to pattern 1 (6.96 s, frame 209): frames 91 (3 s) to 208
# must be the same; from 1.02 (frame 214) the safe forms begin.
capture made 0 1.2
capture reduced 0 1.2 --reduce-flashing
read -r differ n < <(compare made reduced 91 208)
if [ "$n" != 118 ]; then
    echo "FAIL: $n frames compared, not 118"
    failures=$((failures + 1))
elif [ "$differ" = 0 ]; then
    echo "ok: the opening from 3 s: $n frames, the same with Reduce flashing"
else
    echo "FAIL: the opening from 3 s: $differ of $n frames differ with Reduce flashing"
    failures=$((failures + 1))
fi
read -r differ n < <(compare made reduced 214 250)
if [ "$n" -gt 30 ] && [ "$differ" -gt $((n / 2)) ]; then
    echo "ok: after the opening, $differ of $n frames in the safe forms"
else
    echo "FAIL: after the opening $differ of $n frames differ"
    failures=$((failures + 1))
fi
exit $((failures > 0))
