#!/usr/bin/env bash
# Start-up, capability checks and quitting, end to end on the offscreen driver.
#   $1: the quarrymoth executable (the gl_driver_shim module lies beside it)
set -u
exe=${1:?usage: startup_e2e.sh path/to/quarrymoth}
dir=$(cd "$(dirname "$exe")" && pwd)
shim=$dir/gl_driver_shim.so
# In the sanitizer build the AddressSanitizer runtime must be the first
# library loaded, ahead of anything preloaded: put it in front of the shim.
asan_runtime=$(ldd "$exe" 2>/dev/null | awk '/libasan\.so/ {print $3; exit}')
preload=${asan_runtime:+$asan_runtime:}$shim
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
unset QUARRYMOTH_SHIM_HIDE_EXTENSIONS QUARRYMOTH_SHIM_TEXTURE_UNITS
fatal=1  # VARN_EXIT_FATAL (src/core/fatal.h): a fatal error is never exit 0
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT

fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$err"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Time limits: each catches a hang, at several times what a busy two-core
# machine needs in the sanitizer build (loading: seconds; quitting: about one).
run_limit=120   # seconds, a run that ends by itself
load_limit=120  # seconds, until loading has ended
quit_limit=10000  # milliseconds from the signal to the exit

# Runs the program until it ends by itself; checks the exit code and a text.
expect_exit() {
    local what=$1 code=$2 text=$3; shift 3
    timeout "$run_limit" "$@" >/dev/null 2>"$err"
    local rc=$?
    if [ "$rc" -ne "$code" ]; then fail "$what: exit $rc, expected $code"; return; fi
    if ! grep -qF -- "$text" "$err"; then fail "$what: no '$text' on stderr"; return; fi
    pass "$what"
}

# Waits for the show to draw frames, sends a signal, checks a clean exit 0
# within the quit limit.
expect_clean_quit() {
    local what=$1 signal=$2; shift 2
    "$@" --timers >/dev/null 2>"$err" &
    local pid=$!
    # Until loading has ended ("precalc in" on stderr with --timers; the
    # load's length depends on the machine), then past the two-second pause
    # into the show.
    local deadline=$((SECONDS + load_limit))
    while [ "$SECONDS" -lt "$deadline" ] && ! grep -q "^precalc in" "$err" && kill -0 "$pid" 2>/dev/null; do
        sleep 0.5
    done
    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then fail "$what: ended before the signal"; wait "$pid"; return; fi
    kill "-$signal" "$pid"
    local start=$(date +%s%N)
    wait "$pid"
    local rc=$? ms=$((($(date +%s%N) - start) / 1000000))
    if [ "$rc" -ne 0 ]; then fail "$what: exit $rc after SIG$signal"; return; fi
    if [ "$ms" -gt "$quit_limit" ]; then fail "$what: took $ms ms to quit"; return; fi
    pass "$what (quit in $ms ms)"
}

expect_clean_quit "windowed show quits on SIGINT" INT "$exe" --no-dialog --windowed
expect_clean_quit "windowed show quits on SIGTERM" TERM "$exe" --no-dialog --windowed

expect_exit "no GL_ARB_multitexture" "$fatal" "Your shitty 3d card doesnt support GL_ARB_multitexture!" \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_multitexture "$exe" --no-dialog --windowed
expect_exit "no GL_ARB_texture_env_combine" "$fatal" "Your shitty 3d card doesnt support GL_ARB_texture_env_combine!" \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_texture_env_combine "$exe" --no-dialog --windowed
expect_exit "one texture unit" "$fatal" \
    "Your shitty 3d card has only 1 multitexturing units, and 2 is required to view this demo!" \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_TEXTURE_UNITS=1 "$exe" --no-dialog --windowed

# FSAA: the first window is destroyed and a multisampled one replaces it;
# destroying the first does not quit.
expect_clean_quit "fsaa re-creates the window and runs on" INT "$exe" --no-dialog --windowed --fsaa

# A fatal error in the capability checks with FSAA asked for, before the
# multisample window exists: the first (full-screen) window is closed all the
# same, so nothing of it is left on the desktop.
expect_exit "fsaa, then no GL_ARB_multitexture" "$fatal" \
    "Your shitty 3d card doesnt support GL_ARB_multitexture!" \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_multitexture QUARRYMOTH_SHIM_COUNT_WINDOWS=1 \
    "$exe" --no-dialog --fsaa
if grep -qF "gl_driver_shim: 0 windows open at exit" "$err"; then
    pass "the fatal error closed the full-screen window"
else
    fail "the fatal error left a window open"
fi

# The normal end with FSAA: neither window is left open.
expect_clean_quit "fsaa show quits on SIGINT with every window closed" INT \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_COUNT_WINDOWS=1 "$exe" --no-dialog --windowed --fsaa
if grep -qF "gl_driver_shim: 0 windows open at exit" "$err"; then
    pass "no window left"
else
    fail "a window left open"
fi

# FSAA without GL_ARB_multisample: one warning, and the show goes on.
expect_clean_quit "fsaa without multisample runs on" INT \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_HIDE_EXTENSIONS=GL_ARB_multisample "$exe" --no-dialog --windowed --fsaa
n=$(grep -c "GL_ARB_multisample, turning it off" "$err")
if [ "$n" -eq 1 ]; then pass "exactly one multisample warning"; else fail "$n multisample warnings"; fi

# FSAA where the driver has no multisampled pixel format at all: one line
# says so, the show plays without multisampling, none of the failure texts.
expect_clean_quit "fsaa without multisampled formats runs on" INT \
    env LD_PRELOAD="$preload" QUARRYMOTH_SHIM_NO_MULTISAMPLE=1 QUARRYMOTH_SHIM_COUNT_WINDOWS=1 \
    "$exe" --no-dialog --windowed --fsaa
n=$(grep -c "no multisampled pixel format" "$err")
if [ "$n" -eq 1 ] && ! grep -qE "CreateWindow failed|Multisample init failed|suitable pixelformats" "$err" &&
    grep -qF "gl_driver_shim: 0 windows open at exit" "$err"; then
    pass "one line, no failure text, every window closed"
else
    fail "$n lines on the missing multisampled formats, or a failure text, or a window left"
fi

# No display at all, or one that nobody answers, and no video driver chosen:
# one line that says so and how to run headless or make a video, exit 1.
no_display_line="quarrymoth: no display found; to run headless set SDL_VIDEODRIVER=offscreen, or make a video with --video FILE"
expect_exit "no DISPLAY nor WAYLAND_DISPLAY" "$fatal" "$no_display_line" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" --no-dialog --windowed
if [ "$(wc -l <"$err")" -eq 1 ]; then pass "one line"; else fail "more than the one line"; fi
unused=7391
while [ -e "/tmp/.X11-unix/X$unused" ]; do unused=$((unused + 1)); done
expect_exit "DISPLAY without an X server" "$fatal" "$no_display_line" \
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$unused" "$exe" --no-dialog --windowed

# No display and no way to make a context.
expect_exit "no display" "$fatal" "Init failed!" \
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$exe" --no-dialog --windowed

# Bad command line: one line, the usage, exit 2, no window.
expect_exit "bad mode" 2 "display mode '320x200' out of range" "$exe" --mode 320x200
if grep -q "^Usage: quarrymoth" "$err"; then pass "usage after the error"; else fail "no usage"; fi
expect_exit "unknown option" 2 "unknown option '--turbo'" env -u DISPLAY SDL_VIDEODRIVER=x11 "$exe" --turbo

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
