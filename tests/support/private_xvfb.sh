# Sourced by the end-to-end scripts that need a screen of their own.
#   start_xvfb WIDTHxHEIGHT LOG_DIRECTORY
# starts Xvfb on the first free display number with one screen of that size
# (24-bit), sets xvfb_pid and exports DISPLAY; without a display in ten
# seconds it prints FAIL with Xvfb's log and exits 1. The caller kills
# $xvfb_pid when it is done.

start_xvfb() {
    local size=$1 dir=$2
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    local display
    display=$(head -n 1 "$dir/display" 2>/dev/null)
    if [ -z "$display" ]; then
        echo "FAIL: Xvfb did not start"
        cat "$dir/xvfb.log"
        exit 1
    fi
    export DISPLAY=:$display
    echo "Xvfb on $DISPLAY"
}
