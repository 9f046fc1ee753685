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

. "$here/../support/screen_session.sh" orca
export PELMORA_BUILD_DIR=$build PELMORA_ORCA_WORK=$work PELMORA_ORCA_RUNNER=$here/run_orca.py
timeout 150 dbus-run-session -- "$python" "$here/check_orca.py"
