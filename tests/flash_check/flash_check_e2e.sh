#!/usr/bin/env bash
# The photosensitivity analyser on fixtures made with ffmpeg's lavfi sources,
# piped in as raw RGB at 60 fps: full-screen black/white square waves, a box
# over a fifth of the screen (within two of the 3 x 3 tiles: it fails there
# with --tiles, and passes on the whole screen), red/black, each with the verdict the
# rules give.
#   $1: the quarrymoth executable (flash_check sits beside it)
set -u
exe=${1:?usage: flash_check_e2e.sh path/to/quarrymoth}
check=$(dirname "$exe")/flash_check
command -v ffmpeg >/dev/null || { echo "FAIL: ffmpeg is missing (scripts/install-deps)"; exit 1; }
[ -x "$check" ] || { echo "FAIL: no $check"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fixture NAME SECONDS HERTZ R G B [LIT]: a 160x120 wave between black and the
# colour R G B (0/1 each), HERTZ full cycles a second; LIT is an expression in
# X, Y, W, H saying which pixels flash (default: all).
fixture() {
    local name=$1 seconds=$2 hertz=$3 r=$4 g=$5 b=$6 lit=${7:-1}
    local on="mod(floor(N*2*$hertz/60),2)*($lit)"
    ffmpeg -v error -f lavfi -i "color=black:s=160x120:r=60:d=$seconds" \
        -vf "format=rgb24,geq=r='255*$r*$on':g='255*$g*$on':b='255*$b*$on'" \
        -f rawvideo -pix_fmt rgb24 "$work/$name.rgb"
}

# expect NAME RC VERDICT [OPTION]
expect() {
    local out rc
    out=$("$check" --size 160x120 --fps 60 ${4:-} "$work/$1.rgb")
    rc=$?
    local verdict
    verdict=$(grep '^verdict:' <<<"$out")
    if [ "$rc" = "$2" ] && grep -qF -- "$3" <<<"$verdict"; then
        echo "ok: $1${4:+ $4}: $verdict"
    else
        echo "FAIL: $1: exit $rc, '$verdict'; expected exit $2 and '$3'"
        echo "$out"
        failures=$((failures + 1))
    fi
}

fixture bw_1hz 10 1 1 1 1
fixture bw_2hz_3s 3 2 1 1 1
fixture bw_2hz_10s 10 2 1 1 1
fixture bw_3hz 5 3 1 1 1
fixture bw_4hz 5 4 1 1 1
fixture bw_5hz 5 5 1 1 1
fixture box_20pct_5hz 5 5 1 1 1 'lt(X,W/2)*lt(Y,H*2/5)'
fixture red_5hz 5 5 1 0 0

expect bw_1hz 0 "verdict: pass"
expect bw_2hz_3s 0 "verdict: pass"
expect bw_2hz_10s 1 "verdict: fail (extended flashing)"
expect bw_3hz 1 "verdict: fail (general flash)"
expect bw_4hz 1 "verdict: fail (general flash)"
expect bw_5hz 1 "verdict: fail (general flash)"
expect box_20pct_5hz 0 "verdict: pass"
expect box_20pct_5hz 1 "verdict: fail (general flash in a tile)" --tiles
expect red_5hz 1 "red flash"

# The table runs by time, and the failing stretch is named.
out=$("$check" --size 160x120 "$work/bw_5hz.rgb")
if grep -qE '^ +0:01\.0 +0:02\.0 +(5\.[05]) ' <<<"$out" && grep -q '^general flash failure 0:0' <<<"$out"; then
    echo "ok: 5 Hz: the table shows 5 flashes a second and the failing stretch"
else
    echo "FAIL: 5 Hz table:"
    echo "$out"
    failures=$((failures + 1))
fi

# The same frames as the show's BMP capture (bottom-up BGR files).
mkdir "$work/bmp"
ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s 160x120 -r 60 -i "$work/bw_4hz.rgb" -frames:v 120 \
    -pix_fmt bgr24 -start_number 0 "$work/bmp/prk%05d.bmp"
out=$("$check" --bmp "$work/bmp" --fps 60)
rc=$?
if [ "$rc" = 1 ] && grep -q '^160x120, 60 fps, 120 frames' <<<"$out" && grep -qF 'verdict: fail (general flash)' <<<"$out"; then
    echo "ok: BMP frames read in turn, 4 Hz fails"
else
    echo "FAIL: BMP frames: exit $rc"
    echo "$out"
    failures=$((failures + 1))
fi

# Bad input: a usage error.
"$check" --size 160 /dev/null >/dev/null 2>&1
[ $? = 2 ] && echo "ok: a bad size is a usage error" || { echo "FAIL: a bad size"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
