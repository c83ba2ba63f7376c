#!/usr/bin/env bash
# The whole program with a data picture missing, empty, cut short, not a JPEG,
# a directory, or with an alpha picture of another size: it must end by
# itself during loading with the fatal exit code and one message naming the
# file, never crash or hang, and not get to the end of loading ("precalc in",
# printed with --timers). With good data it prints "precalc in X.XXXXs" and
# shows the show until SIGINT.
#   $1: the quarrymoth executable
# The program runs from a copy in a scratch directory in the build tree whose
# data/ links the build's files, but for the one a case damages; the build's
# own data is never touched.
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program assets_bad_data "${1:-}"
relink() {
    rm -rf "$work/run/data"
    mkdir "$work/run/data"
    for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
}

# expect_fatal <case> <expected line on stderr, an extended regular expression>
expect_fatal() {
    local what=$1 expected=$2 status
    timeout 120 "$work/run/quarrymoth" --no-dialog --windowed --timers >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne "$fatal_code" ]; then
        fail "$what: exit code $status, expected $fatal_code (124: still running after 120 s; 128+n: signal n)"
    elif ! grep -qxE -- "$expected" "$work/err"; then
        fail "$what: no line \"$expected\" on the error stream"
    elif grep -q "^precalc in" "$work/err"; then
        fail "$what: loading went on to the end"
    else
        echo "ok: $what: exit $status with \"$expected\""
    fi
}

relink
rm "$work/run/data/j_036.jpg"
expect_fatal "missing photo" "data/j_036.jpg not found"

relink
rm "$work/run/data/ani02_02.jpg"
mkdir "$work/run/data/ani02_02.jpg"
expect_fatal "directory in place of the last picture" "data/ani02_02.jpg not found"

relink
rm "$work/run/data/light.jpg"
: >"$work/run/data/light.jpg"
expect_fatal "empty picture" "quarrymoth: cannot decode data/light.jpg: Empty input file"

relink
rm "$work/run/data/loaderscreen.jpg"
size=$(stat -L -c %s "$build_data/loaderscreen.jpg")
head -c $((size / 2)) "$build_data/loaderscreen.jpg" >"$work/run/data/loaderscreen.jpg"
expect_fatal "loading picture cut short" "quarrymoth: cannot decode data/loaderscreen.jpg: Premature end of JPEG file"

relink
rm "$work/run/data/face_a.jpg"
printf 'GIF89a\1\0\1\0' >"$work/run/data/face_a.jpg"
expect_fatal "atlas alpha picture not a JPEG" "quarrymoth: cannot decode data/face_a.jpg: Not a JPEG file: starts with 0x47 0x49"

# An alpha picture of another size than its picture: tf32.jpg is 32x32.
relink
rm "$work/run/data/vinyl_a.jpg"
cp "$build_data/tf32.jpg" "$work/run/data/vinyl_a.jpg"
expect_fatal "alpha picture of another size" \
    "quarrymoth: alpha picture data/vinyl_a.jpg is 32x32 but its picture data/vinyl_c.jpg is [0-9]+x[0-9]+"

# Good data: the loader's timing line, then the show runs until SIGINT.
relink
"$work/run/quarrymoth" --no-dialog --windowed --timers >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 240); do
    grep -q "^precalc in" "$work/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
sleep 3  # the loading frame and the two-second pause, then the show
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fail "good data: the program ended by itself with $?"
else
    kill -INT "$pid"
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ]; then
        fail "good data: exit $status after SIGINT"
    elif ! grep -qE '^precalc in [0-9]+\.[0-9]{4}s$' "$work/err"; then
        fail "good data: no \"precalc in X.XXXXs\" line"
    else
        echo "ok: good data: $(grep '^precalc in' "$work/err"), quit on SIGINT"
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
