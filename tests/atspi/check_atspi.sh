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

. "$here/../support/screen_session.sh" atspi
export PELMORA_BUILD_DIR=$build
timeout 240 dbus-run-session -- "$python" "$here/$script"
