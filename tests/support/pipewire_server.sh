# Sourced by the end-to-end scripts that play through PipeWire: a private
# PipeWire daemon with one null sink (show_sink, 44100 Hz), its session
# manager (WirePlumber, on a D-Bus session bus of its own, with no device
# monitors) and its PulseAudio server (pipewire-pulse), all with their
# runtime and configuration in the scratch directory $work. After sourcing:
#   pipewire_server_start  starts the three and exports PULSE_SERVER and
#                          friends, as pulse_server_start does; ends the
#                          script with FAIL when the sink is not the default
#                          within 10 s
#   pipewire_server_stop   stops them (safe when not started)
#   pipewire_quantum N     forces the graph's quantum to N frames (0: the
#                          server's own choice again)
#   pulse_sink             the sink's name (its monitor: $pulse_sink.monitor)

pulse_sink=show_sink

pipewire_server_start() {
    local dir=$work/pipewire
    mkdir -p "$dir/runtime" "$dir/home" "$dir/state" "$dir/config/pipewire/pipewire.conf.d" \
        "$dir/config/pipewire/pipewire-pulse.conf.d" "$dir/config/wireplumber/main.lua.d"
    chmod 700 "$dir/runtime"
    cat >"$dir/config/pipewire/pipewire.conf.d/50-show-sink.conf" <<CONF
context.properties = { support.dbus = false }
context.objects = [
    { factory = adapter
      args = {
          factory.name     = support.null-audio-sink
          node.name        = $pulse_sink
          node.description = "Show sink"
          media.class      = Audio/Sink
          audio.position   = [ FL FR ]
          audio.rate       = 44100
          monitor.channel-volumes = true
      }
    }
]
CONF
    cat >"$dir/config/pipewire/pipewire-pulse.conf.d/50-socket.conf" <<CONF
context.properties = { support.dbus = false }
pulse.properties = { server.address = [ "unix:$dir/runtime/native" ] }
CONF
    cat >"$dir/config/wireplumber/main.lua.d/60-no-devices.lua" <<'CONF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
CONF
    export XDG_RUNTIME_DIR=$dir/runtime PIPEWIRE_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config
    export XDG_STATE_HOME=$dir/state PULSE_SERVER=unix:$dir/runtime/native
    unset PULSE_RUNTIME_PATH PULSE_STATE_PATH PULSE_CLIENTCONFIG
    pipewire_dir=$dir
    if [ -z "${pipewire_bus_pid:-}" ]; then
        local bus
        bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 | tr '\n' ' ')
        pipewire_bus_address=${bus%% *}
        pipewire_bus_pid=$(echo "$bus" | awk '{ print $2 }')
    fi
    HOME=$dir/home pipewire >>"$dir/pipewire.log" 2>&1 </dev/null &
    pipewire_pid=$!
    for _ in $(seq 100); do
        [ -S "$dir/runtime/pipewire-0" ] && break
        sleep 0.1
    done
    HOME=$dir/home DBUS_SESSION_BUS_ADDRESS=$pipewire_bus_address wireplumber >>"$dir/wireplumber.log" 2>&1 </dev/null &
    wireplumber_pid=$!
    HOME=$dir/home pipewire-pulse >>"$dir/pipewire-pulse.log" 2>&1 </dev/null &
    pipewire_pulse_pid=$!
    for _ in $(seq 100); do
        [ "$(pactl get-default-sink 2>/dev/null)" = "$pulse_sink" ] && return 0
        sleep 0.1
    done
    echo "FAIL: PipeWire did not start with its sink as the default"
    tail -n 20 "$dir"/*.log 2>/dev/null
    exit 1
}

# Kills the three at once (-9) or stops them; the bus stays for a restart.
pipewire_server_kill() {
    local signal=${1:-TERM} p
    for p in ${pipewire_pulse_pid:-} ${wireplumber_pid:-} ${pipewire_pid:-}; do kill "-$signal" "$p" 2>/dev/null; done
    for p in ${pipewire_pulse_pid:-} ${wireplumber_pid:-} ${pipewire_pid:-}; do wait "$p" 2>/dev/null; done
    pipewire_pulse_pid="" wireplumber_pid="" pipewire_pid=""
}

pipewire_server_stop() {
    pipewire_server_kill TERM
    if [ -n "${pipewire_bus_pid:-}" ]; then
        kill "$pipewire_bus_pid" 2>/dev/null
        pipewire_bus_pid=""
    fi
}

pipewire_quantum() {
    pw-metadata -n settings 0 clock.force-quantum "$1" >/dev/null
}
