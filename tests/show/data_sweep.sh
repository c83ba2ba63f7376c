#!/usr/bin/env bash
# Every way a data file can be bad, end to end: for each file the show loads
# (the pictures and the soundtrack), the program runs once with that file
#   missing      removed
#   empty        zero bytes
#   half         cut in half
#   noise        the file's header kept (a JPEG up to its scan, an Ogg file's
#                first page), the rest replaced by random bytes
#   resized      a picture of another size (3/4 of each side); the soundtrack
#                as a Vorbis file at another rate (22050 Hz)
#   absurd       a picture whose frame header declares 65535 x 65535
#   fitting      an alpha partner replaced by another picture of its size
# and must either end with the fatal exit code and one last message that names
# the file, or play on (a picture of another size where nothing needs it to
# match, a fitting partner) until it is stopped; never crash, hang or print a
# sanitizer report.
#
#   $1: the quarrymoth executable
#   QUARRYMOTH_SWEEP=full   every file; otherwise a representative set: the
#                           first and the last picture, one of each kind of
#                           load (mipmapped, level 0 only, loaded twice with
#                           inversion, a pair's colour and alpha, the
#                           depth-of-field pair) and the soundtrack
#   QUARRYMOTH_SWEEP_FILES="a.jpg b.jpg"   just these files
#
# The program runs from a copy in a scratch directory of the build tree: its
# data/ links the build's files, and the file under test is a real file of
# its own (the build's data are never touched).
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program data_sweep "${1:-}"
export LC_ALL=C

# Seconds a run may take to reach its fatal message or its first frames.
limit=${QUARRYMOTH_SWEEP_LIMIT:-120}

for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done

# Alpha partners (alpha -> colour) and the depth-of-field pictures.
declare -A partner_of=([l_001a.jpg]=l_001.jpg [bbex_a.jpg]=bbex_c.jpg [vinyl_a.jpg]=vinyl_c.jpg
                       [a8tf_a.jpg]=a8tf.jpg [face_a.jpg]=face_c.jpg [cface_a.jpg]=cface_c.jpg)
declare -A has_partner=()
for a in "${!partner_of[@]}"; do has_partner[${partner_of[$a]}]=$a; done

runs=0

# Deterministic noise: n bytes from seed.
noise() { awk -v seed="$2" -v n="$1" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }

# Byte offset just past a JPEG's start-of-scan segment (0 if there is none).
jpeg_scan_start() {
    local at
    at=$(grep -obUaP '\xff\xda' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || { echo 0; return; }
    local len
    len=$(od -An -tu1 -j $((at + 2)) -N 2 "$1" | awk '{ print $1 * 256 + $2 }')
    echo $((at + 2 + len))
}

# Length of the first Ogg page: 27 header bytes, the segment table, the body.
ogg_first_page() {
    local segments
    segments=$(od -An -tu1 -j 26 -N 1 "$1" | tr -d ' ')
    local body
    body=$(od -An -tu1 -j 27 -N "$segments" "$1" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s + 0 }')
    echo $((27 + segments + body))
}

# Writes variant $2 of data file $1 to $3; prints nothing, fails for a
# variant that does not apply to the file.
make_variant() {
    local name=$1 variant=$2 out=$3 src=$build_data/$1
    local size
    size=$(stat -c %s "$src")
    case $variant in
        empty) : >"$out" ;;
        half) head -c $((size / 2)) "$src" >"$out" ;;
        noise)
            local keep
            if [ "${name##*.}" = ogg ]; then keep=$(ogg_first_page "$src"); else keep=$(jpeg_scan_start "$src"); fi
            { head -c "$keep" "$src"; noise $((size - keep)) "${#name}$size"; } >"$out" ;;
        resized)
            if [ "${name##*.}" = ogg ]; then
                cp "$(dirname "$0")/../../fuzz/corpus/ogg_stream/mono_22050hz" "$out"
            else
                convert "$src" -resize 75% -quality 90 "jpeg:$out"
            fi ;;
        absurd)
            # The frame header (SOF0 or SOF2): FF Cx, length, precision, height, width.
            local sof
            sof=$(grep -obUaP '\xff[\xc0\xc2]' "$src" | head -n 1 | cut -d: -f1)
            cp "$src" "$out"
            printf '\xff\xff\xff\xff' | dd of="$out" bs=1 seek=$((sof + 5)) conv=notrunc status=none ;;
        fitting)
            # Another picture of the same size: the partner's colour picture.
            cp "$build_data/${partner_of[$name]}" "$out" ;;
    esac
}

# What a variant of a file must do: "fatal" or "plays".
expected_outcome() {
    local name=$1 variant=$2
    case $variant in
        fitting) echo plays ;;
        resized)
            # Sizes must match within a pair, and a depth-of-field picture
            # must be a power of two; any other picture is only different.
            if [ "${name##*.}" = ogg ] || [ -n "${partner_of[$name]:-}" ] || [ -n "${has_partner[$name]:-}" ]; then
                echo fatal
            else
                echo plays
            fi ;;
        *) echo fatal ;;
    esac
}

sanitizer_report() { grep -qE 'runtime error:|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$work/err"; }

# One run with data/<name> as variant <variant>.
check() {
    local name=$1 variant=$2 target=$work/run/data/$1
    rm -f "$target"
    if [ "$variant" != missing ]; then make_variant "$name" "$variant" "$target" || { fail "$name/$variant: cannot make it"; return; }; fi
    local outcome
    outcome=$(expected_outcome "$name" "$variant")
    runs=$((runs + 1))
    local start=$SECONDS
    (cd "$work" && exec "$work/run/quarrymoth" --no-dialog --windowed --timers >"$work/out" 2>"$work/err") &
    local pid=$!
    # Wait for the end of the run, or until the show has played a while
    # after loading (the loader's "precalc" line, printed with --timers): the
    # soundtrack opens two seconds after it, and a picture can no longer fail.
    local settle=4
    [ "${name##*.}" = ogg ] && settle=10
    local played_at=""
    while kill -0 "$pid" 2>/dev/null; do
        if [ -z "$played_at" ] && grep -q '^precalc in ' "$work/err"; then played_at=$SECONDS; fi
        if [ -n "$played_at" ] && [ $((SECONDS - played_at)) -ge "$settle" ]; then break; fi
        if [ $((SECONDS - start)) -ge "$limit" ]; then break; fi
        sleep 0.2
    done
    local status running=0
    if kill -0 "$pid" 2>/dev/null; then
        running=1
        kill -INT "$pid"
        local waited=0  # up to 30 s to quit: only a hang takes that long
        while kill -0 "$pid" 2>/dev/null && [ $waited -lt 150 ]; do sleep 0.2; waited=$((waited + 1)); done
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    status=$?
    local took=$((SECONDS - start))
    ln -sf "$build_data/$name" "$target"

    if sanitizer_report; then fail "$name/$variant: sanitizer report"; return; fi
    if [ "$outcome" = fatal ]; then
        local last
        last=$(grep -v '^[[:space:]]*$' "$work/err" | tail -n 1)
        if [ "$running" -eq 1 ]; then
            fail "$name/$variant: still running after ${took} s, expected a fatal message"
        elif [ "$status" -ne "$fatal_code" ]; then
            fail "$name/$variant: exit code $status, expected $fatal_code (128+n: signal n)"
        elif [[ "$last" != *"data/$name"* ]]; then
            fail "$name/$variant: the last message does not name data/$name: '$last'"
        else
            echo "ok: $name/$variant: fatal in ${took} s: $last"
        fi
    else
        if [ "$running" -eq 0 ]; then
            fail "$name/$variant: ended by itself (exit $status), expected it to play on"
        elif [ -z "$played_at" ]; then
            fail "$name/$variant: no frames after ${took} s"
        elif [ "$status" -ne 0 ]; then
            fail "$name/$variant: exit code $status after SIGINT"
        else
            echo "ok: $name/$variant: plays on"
        fi
    fi
}

variants_of() {
    local name=$1
    case $name in
        *.ogg) echo missing empty half noise resized ;;
        *) echo missing empty half noise resized absurd ${partner_of[$name]:+fitting} ;;
    esac
}

if [ -n "${QUARRYMOTH_SWEEP_FILES:-}" ]; then
    files=($QUARRYMOTH_SWEEP_FILES)
elif [ "${QUARRYMOTH_SWEEP:-}" = full ]; then
    files=()
    for f in "$build_data"/*; do files+=("$(basename "$f")"); done
else
    files=(loaderscreen.jpg spiral.jpg palloteksture.jpg tf32.jpg l_001.jpg l_001a.jpg face_c.jpg face_a.jpg
           ani02_02.jpg soundtrack.ogg)
fi

for name in "${files[@]}"; do
    if [ ! -e "$build_data/$name" ]; then fail "$name: not in $build_data"; continue; fi
    for variant in $(variants_of "$name"); do check "$name" "$variant"; done
done

echo "$runs runs, $failures failures"
[ "$failures" -eq 0 ] || exit 1
