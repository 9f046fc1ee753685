#!/usr/bin/env bash
# What the Orca screen reader speaks of the console: a virtual display, a session bus with the
# accessibility bus, Orca on a silent speech server, the console on the simulated unit, and
# check_orca.py driving it by keyboard and reading Orca's speech from its debug output.
# Usage: check_orca.sh BUILD_DIR
set -u
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3
for tool in Xvfb dbus-run-session xdotool orca speech-dispatcher /usr/libexec/at-spi-bus-launcher "$python"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "missing python3-pyatspi (scripts/setup.sh installs it)"; exit 1; }

work=$(mktemp -d -t pelmora-orca.XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
    echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$display"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PELMORA_BUILD_DIR=$build PELMORA_ORCA_WORK=$work PELMORA_ORCA_RUNNER=$here/run_orca.py
timeout 150 dbus-run-session -- "$python" "$here/check_orca.py"
