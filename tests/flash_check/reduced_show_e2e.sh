#!/usr/bin/env bash
# ctest-label: heavy
# The whole show with --reduce-flashing, rendered offline at 320x240 and 60,
# 24 and 30 frames a second, through the photosensitivity analyser: no
# general, red or extended flash anywhere. The video's frames are limited in
# the order they are encoded; the screen's limiter (GL) is checked on a BMP
# capture of the card strobes, which fail without it.
#   $1: the quarrymoth executable (flash_check sits beside it)
set -u
exe=${1:?usage: reduced_show_e2e.sh path/to/quarrymoth}
check=$(dirname "$exe")/flash_check
command -v ffmpeg >/dev/null || { echo "FAIL: ffmpeg is missing (scripts/install-deps)"; exit 1; }
[ -x "$check" ] || { echo "FAIL: no $check"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
failures=0

# verdict NAME EXPECTED-RC OUTPUT-FILE
verdict() {
    local rc=$2 line
    line=$(grep '^verdict:' "$3")
    local good=0
    if [ "$rc" = 0 ]; then
        [ "$line" = "verdict: pass" ] && good=1
    else
        [[ $line == "verdict: fail"* ]] && good=1
    fi
    if [ "$good" = 1 ]; then
        echo "ok: $1: $line"
    else
        echo "FAIL: $1: '$line'"
        cat "$3"
        failures=$((failures + 1))
    fi
}

# fps and the frames of the whole show at that rate
for rate in "60 16696" "24 6679" "30 8348"; do
    set -- $rate
    if ! "$exe" --video "$work/reduced.mp4" --mode 320x240 --fps "$1" --reduce-flashing 2>"$work/video.err"; then
        echo "FAIL: the video at $1 fps did not render"
        tail -n 20 "$work/video.err"
        exit 1
    fi
    ffmpeg -v error -i "$work/reduced.mp4" -f rawvideo -pix_fmt rgb24 - |
        "$check" --size 320x240 --fps "$1" >"$work/reduced.txt"
    rc=${PIPESTATUS[1]}
    grep -q "^320x240, $1 fps, $2 frames" "$work/reduced.txt" ||
        { echo "FAIL: not the whole show at $1 fps"; head -n 1 "$work/reduced.txt"; failures=$((failures + 1)); }
    verdict "the whole show, reduced, at $1 fps" "$rc" "$work/reduced.txt"
    [ "$rc" = 0 ] || failures=$((failures + 1))
    rm -f "$work/reduced.mp4"
done

# The card strobes (patterns 2 to 4), captured from the screen.
for mode in default reduced; do
    mkdir "$work/$mode"
    extra=()
    [ "$mode" = reduced ] && extra=(--reduce-flashing)
    if ! "$exe" --capture "$work/$mode" --mode 320x240 --fps 60 --from 2 --to 4 "${extra[@]}" 2>"$work/$mode.err"; then
        echo "FAIL: the $mode capture did not render"
        tail -n 20 "$work/$mode.err"
        failures=$((failures + 1))
        continue
    fi
    "$check" --bmp "$work/$mode" --fps 60 >"$work/$mode.txt"
    rc=$?
    if [ "$mode" = default ]; then
        verdict "card strobes as they are" 1 "$work/$mode.txt"
        [ "$rc" = 1 ] || failures=$((failures + 1))
    else
        verdict "card strobes on the screen's limiter" 0 "$work/$mode.txt"
        [ "$rc" = 0 ] || failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
