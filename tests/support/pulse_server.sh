# Sourced by the end-to-end scripts that play through a sound server of their
# own: a private PulseAudio daemon with one null sink, no system state (its
# runtime directory, home and state live in the scratch directory $work), no
# D-Bus, no spawning of another server by the clients. After sourcing:
#   pulse_server_start starts the daemon and exports PULSE_SERVER and friends so that every
#                      client (the program, pactl, ffmpeg, mpv) uses it; sets
#                      pulse_pid; ends the script with FAIL when it does not
#                      answer within 10 s
#   pulse_server_stop  stops it (the scripts' EXIT trap, or part of it); safe
#                      when not started
#   pulse_sink         the sink's name (its monitor: $pulse_sink.monitor)

pulse_sink=show_sink

pulse_server_start() {
    local dir=$work/pulse
    mkdir -p "$dir/runtime" "$dir/home" "$dir/state"
    chmod 700 "$dir/runtime"
    {
        echo "load-module module-null-sink sink_name=$pulse_sink rate=44100"
        echo "load-module module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1"
    } >"$dir/server.pa"
    echo "autospawn = no" >"$dir/client.conf"
    export XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
    export PULSE_SERVER=unix:$dir/runtime/native PULSE_CLIENTCONFIG=$dir/client.conf
    pulse_dir=$dir
    # --system=no: as root the daemon warns that it is not meant for root, and runs.
    HOME=$dir/home pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit=no \
        --use-pid-file=no --log-target=file:"$dir/server.log" -F "$dir/server.pa" </dev/null &
    pulse_pid=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$pulse_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "FAIL: the PulseAudio daemon did not start"
    cat "$dir/server.log" 2>/dev/null
    exit 1
}

pulse_server_stop() {
    if [ -n "${pulse_pid:-}" ]; then
        kill "$pulse_pid" 2>/dev/null
        wait "$pulse_pid" 2>/dev/null
        pulse_pid=""
    fi
}
