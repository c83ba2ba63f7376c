#!/usr/bin/env bash
# The whole program with a soundtrack that is missing (or a directory in its
# place), empty, cut short or not Ogg Vorbis at all: after the loading frame
# and the two-second pause it must end by itself with the fatal exit code (1)
# and a message naming the problem, never crash or hang.
#   $1: the quarrymoth executable
# The program runs from a copy in a scratch directory whose data/ links the
# build's pictures (so loading gets as far as the soundtrack) and holds the
# bad soundtrack.
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program missing_soundtrack "${1:-}"
fatal=$fatal_code

# The program directory: the executable and data/ with everything but the
# soundtrack, which each case puts in (or leaves out).
if [ -d "$build_data" ]; then
    for f in "$build_data"/*; do
        [ "$(basename "$f")" = soundtrack.ogg ] || ln -s "$f" "$work/run/data/"
    done
fi
soundtrack=$work/run/data/soundtrack.ogg

# run <case> <expected text on stderr>
run() {
    local what=$1 expected=$2 start end status
    start=$(date +%s%N)
    timeout 240 "$work/run/quarrymoth" --no-dialog --windowed >"$work/out" 2>"$work/err"
    status=$?
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ "$status" -ne "$fatal" ]; then
        fail "$what: exit code $status, expected $fatal (124: still running after 240 s; 128+n: signal n)"
    elif ! grep -qF -- "$expected" "$work/err"; then
        fail "$what: no \"$expected\" on the error stream"
    elif [ "$ms" -lt 2000 ]; then
        fail "$what: ended after $ms ms, before the two-second pause was over"
    else
        echo "ok: $what: exit $fatal after $ms ms with \"$expected\""
    fi
}

rm -f "$soundtrack"
run "missing soundtrack" "data/soundtrack.ogg not found"

# A directory where the file belongs is a missing file, not "Not enough memory".
mkdir "$soundtrack"
run "directory in the soundtrack's place" "data/soundtrack.ogg not found"
rmdir "$soundtrack"

: >"$soundtrack"
run "empty soundtrack" "data/soundtrack.ogg: Error loading file"

printf 'ID3\3\0\0\0\0\0\0 an MP3 renamed, say' >"$soundtrack"
run "non-Vorbis soundtrack" "data/soundtrack.ogg: Unknown file format"

# Cut short: the real soundtrack cut at two thirds when the build has one;
# otherwise the first Ogg page of a Vorbis stream, broken off in its header.
if [ -s "$build_data/soundtrack.ogg" ]; then
    size=$(stat -c %s "$build_data/soundtrack.ogg")
    head -c $((size * 2 / 3)) "$build_data/soundtrack.ogg" >"$soundtrack"
else
    printf 'OggS\0\2\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\1\36\1vorbis' >"$soundtrack"
fi
run "truncated soundtrack" "data/soundtrack.ogg: Error loading file"

[ "$failures" -eq 0 ] || exit 1
