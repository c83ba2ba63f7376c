#!/usr/bin/env bash
# The swap interval over a run: the capability check tries the chosen one
# (1 with --vsync, 0 without), loading runs at 0 whatever was chosen (no
# loading frame waits for the display's refresh), and the chosen one is back
# after the black frame that ends loading, also on the multisampled context
# that FSAA makes. Logged by the GL driver shim, headless (the offscreen
# driver takes any interval).
#   $1: the quarrymoth executable (the gl_driver_shim module lies beside it)
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program swap_interval "${1:-}"
shim=$build/gl_driver_shim.so
asan_runtime=$(ldd "$exe" 2>/dev/null | awk '/libasan/ {print $3}')
preload=${asan_runtime:+$asan_runtime:}$shim
[ -f "$shim" ] || { echo "FAIL: no $shim"; exit 1; }

# The intervals set and the swaps between them, as one line: "1 0 s 1 s" is
# interval 1, interval 0, swaps, interval 1, swaps.
sequence() {
    sed -n 's/^gl_driver_shim: swap interval \(-*[0-9]*\)$/\1/p; s/^gl_driver_shim: swap$/s/p' "$work/err" |
        uniq | tr '\n' ' ' | sed 's/ $//'
}

# expect <case> <sequence> <options...>: the run ends by itself (it starts at
# the last tenth of a pattern) with exit code 0 and that sequence.
expect() {
    local what=$1 want=$2 status got
    shift 2
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_LOG_SWAPS=1 timeout 240 "$exe" --no-dialog --windowed \
        --start 39.4 "$@" >"$work/out" 2>"$work/err"
    status=$?
    got=$(sequence)
    if [ "$status" -ne 0 ]; then
        fail "$what: exit code $status"
    elif [ "$got" != "$want" ]; then
        fail "$what: intervals and swaps '$got', expected '$want'"
    else
        echo "ok: $what: $got"
    fi
}

expect "VSync on" "1 0 s 1 s" --vsync
expect "VSync off" "0 s 0 s" --no-vsync
expect "VSync on with FSAA" "1 0 s 1 s" --vsync --fsaa

[ "$failures" -eq 0 ] || exit 1
