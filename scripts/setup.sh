#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (only when something is missing), then configures and
# builds Pelmora into build/. Sourced by scripts/run and scripts/test.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELMORA_BUILD_DIR:-$root/build}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libzint-dev
          clang-14 libclang-rt-14-dev dpkg-dev file desktop-file-utils libxcb1-dev xvfb ser2net
          socat procps python3-pyatspi at-spi2-core dbus dbus-x11 orca speech-dispatcher
          speech-dispatcher-audio-plugins xdotool libxcb-damage0-dev libxcb-xtest0-dev tshark clang-format)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # ser2net is here only as the tests' own proxy, each run with a configuration of its own: the system
    # service the package enables would offer this machine's serial ports on the network.
    if [[ " ${missing[*]} " == *" ser2net "* ]] && command -v systemctl >/dev/null &&
        systemctl is-enabled --quiet ser2net 2>/dev/null; then
        echo "Disabling the ser2net system service (the tests start their own ser2net)."
        $sudo_cmd systemctl disable --now ser2net >/dev/null 2>&1 || true
    fi
fi

# Build and test jobs: CMAKE_BUILD_PARALLEL_LEVEL (or PELMORA_JOBS) on a shared or small machine, else one
# a processor.
jobs=${PELMORA_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PELMORA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# PELMORA_TARGETS limits the build to some targets (the run command needs only the two programs).
targets=()
for t in ${PELMORA_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
