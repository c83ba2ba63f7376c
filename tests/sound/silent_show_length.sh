#!/usr/bin/env bash
# ctest-label: heavy
# The whole show on the silent device (--mute) keeps real time: from its
# first frame, showing the soundtrack's start, to the program's end takes the
# soundtrack's length, within 0.1 s (SDL's own silent driver ran 0.2 to 0.6%
# slow: 0.5 to 1.7 s late over 4:38).
#   $1: the quarrymoth executable
#   QUARRYMOTH_SILENT_START: a pattern to start at instead (a shorter check
#   while developing)
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program silent_show_length "${1:-}"
for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done

length_us=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$build_data/soundtrack.ogg" |
    awk '{ printf "%d", $1 * 1000000 }')
start=${QUARRYMOTH_SILENT_START:-0}
(cd "$work/run" && QUARRYMOTH_FRAME_TIMES="$work/frames" exec timeout 900 ./quarrymoth --no-dialog --windowed \
    --mute --start "$start") >"$work/out" 2>"$work/err"
rc=$?
end_us=$(($(date +%s%N) / 1000))
if [ "$rc" -ne 0 ]; then
    fail "exit code $rc (124: still running after 900 s)"
    exit 1
fi
# The first frame: when it was shown and the soundtrack frame it showed,
# which give the moment the soundtrack's start was (or would have been) heard.
read -r first_us first_frame < "$work/frames"
zero_us=$((first_us - first_frame * 1000000 / 44100))
late_us=$((end_us - zero_us - length_us))
echo "from pattern $start: the program ended $(((end_us - first_us) / 1000)) ms after its first frame, at soundtrack" \
    "$(((end_us - zero_us) / 1000)) ms of $((length_us / 1000)): $((late_us / 1000)) ms late"
if [ "${late_us#-}" -gt 100000 ]; then
    fail "ended $((late_us / 1000)) ms from the soundtrack's end, more than 0.1 s"
    exit 1
fi
echo "ok: the silent show ended within 0.1 s of the soundtrack's end"
