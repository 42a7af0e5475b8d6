#!/usr/bin/env bash
# Runs the real-time graph tests: a sound server of our own with a null sink, a recorder on the
# sink's monitor, and the test program under Wine, whose DirectSound renderer plays into that
# sink in real time. The program reads the recording from LUSEAMLESS_SINK_RECORDING.
#
#   RealTimeGraph.sh runner [runner option...] program.exe
#
# Both servers are ours alone: own socket, own runtime folder, ended by their process ids.
set -uo pipefail

work=$(mktemp -d)
pulse=
recorder=
cleanup() {
    [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
    [ -n "$pulse" ] && kill "$pulse" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work HOME=$work PULSE_SERVER=unix:$work/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    -L "module-null-sink sink_name=sink format=float32le rate=44100 channels=2" \
    >"$work/pulseaudio.log" 2>&1 &
pulse=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "$0: the sound server did not start (is pulseaudio installed? scripts/bootstrap):" >&2
    cat "$work/pulseaudio.log" >&2
    exit 1
fi

parec -d sink.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=10 \
    >"$work/sink.raw" 2>"$work/parec.log" &
recorder=$!

LUSEAMLESS_SINK_RECORDING=$work/sink.raw "$@"
