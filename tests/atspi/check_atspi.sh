#!/usr/bin/env bash
# What a screen reader reads, through AT-SPI: a virtual display, a session bus of its own (the
# accessibility bus starts on it), the console on the simulated unit, and check_atspi.py driving it.
# Usage: check_atspi.sh BUILD_DIR [SCRIPT] (check_atspi.py unless told)
set -u
build=$1
script=${2:-check_atspi.py}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3
for tool in Xvfb dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "missing python3-pyatspi (scripts/setup.sh installs it)"; exit 1; }

work=$(mktemp -d -t pelmora-atspi.XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses, chosen by the server itself.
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
export PELMORA_BUILD_DIR=$build
timeout 240 dbus-run-session -- "$python" "$here/$script"
