# Sourced by the end-to-end scripts that run the program from a scratch copy
# with damaged data. After
#   scratch_program <script name> <the quarrymoth executable>
# these are set:
#   exe          the executable, as an absolute path
#   build        its directory (the build tree)
#   build_data   the build's data/ (never written)
#   fatal_code   the program's fatal exit code, read from src/core/fatal.h
#   work         a scratch directory in the build tree, removed on exit, with
#                run/quarrymoth (a copy of the executable) and an empty run/data/
#   failures     0; fail <text> prints FAIL, the text and the program's error
#                stream ($work/err), and counts one more
# and the program runs headless (offscreen video, dummy audio, no message
# boxes, no display).

scratch_program() {
    local name=$1
    exe=${2:?usage: $name path/to/quarrymoth}
    exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
    build=$(dirname "$exe")
    build_data=$build/data
    local source_dir
    source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    fatal_code=$(sed -n 's/.*VARN_EXIT_FATAL = \([0-9]*\).*/\1/p' "$source_dir/src/core/fatal.h")
    [ -n "$fatal_code" ] || { echo "FAIL: no VARN_EXIT_FATAL in src/core/fatal.h"; exit 1; }

    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
    unset DISPLAY WAYLAND_DISPLAY

    mkdir -p "$build/test-fixtures"
    work=$(mktemp -d "$build/test-fixtures/$name.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/run/data"
    cp "$exe" "$work/run/quarrymoth"
    failures=0
}

fail() {
    echo "FAIL: $*"
    echo "--- program stderr (last 40 lines):"
    tail -n 40 "$work/err"
    failures=$((failures + 1))
}
