#!/usr/bin/env bash
# scripts/run, driven as an operator would: it says where the unit's output goes, and whichever ends
# first (the console, the unit's own quit, a killed unit) the unit is ended and its temporary log and
# fifo are gone. Then the README's socat example, run as written in an interactive shell.
# Usage: check_run.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
export PELMORA_BUILD_DIR=$build PELMORA_NO_SETUP=1 QT_QPA_PLATFORM=offscreen
work=$(mktemp -d -t pelmora-run-check.XXXXXX)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to 10 s for a condition.
wait_for() {
    for _ in $(seq 200); do
        if eval "$1"; then return 0; fi
        sleep 0.05
    done
    return 1
}

child() { pgrep -P "$1" -x "$2" | head -n 1; }

# One run without a terminal; $1 says what ends first: quit, kill-unit or console.
run_without_terminal() {
    local how=$1 out=$work/$1.out
    bash "$src/scripts/run" </dev/null >"$out" 2>&1 &
    local run=$!
    if ! wait_for "grep -q 'Its output' '$out' && [ -n \"\$(child $run pelmora)\" ]"; then
        fail "$how: the console did not start"; cat "$out"; kill "$run" 2>/dev/null; return
    fi
    local fifo log unit console
    fifo=$(sed -n 's/^Its console: echo help > //p' "$out")
    log=$(sed -n 's/^Its output (the traffic log): \(.*\) (removed.*/\1/p' "$out")
    unit=$(child "$run" pelmora-unit)
    console=$(child "$run" pelmora)
    [ -p "$fifo" ] || fail "$how: no fifo named ($fifo)"
    [ -f "$log" ] || fail "$how: no log named ($log)"
    case $how in
    quit) echo quit >"$fifo" ;;
    kill-unit) kill -KILL "$unit" ;;
    console) ;;
    esac
    if [ "$how" != console ]; then
        wait_for "! kill -0 $unit 2>/dev/null" || fail "$how: the unit did not end"
    fi
    kill -TERM "$console"
    wait_for "! kill -0 $run 2>/dev/null" || { fail "$how: scripts/run did not end"; kill "$run"; }
    wait "$run" 2>/dev/null
    [ -e "$log" ] && fail "$how: the log $log was left behind"
    [ -e "$fifo" ] && fail "$how: the fifo $fifo was left behind"
    kill -0 "$unit" 2>/dev/null && { fail "$how: the unit was left running"; kill "$unit"; }
    echo "ok: without a terminal, $how first"
}

run_without_terminal quit
run_without_terminal kill-unit
run_without_terminal console

# With a terminal (script gives it one): the unit killed first, then the console closed. Its files go
# to a directory of this check's own (mktemp follows TMPDIR), so other runs cannot confuse it.
# The first process below $1 named $2. script starts its command through $SHELL (or /bin/sh when
# SHELL is unset), which may or may not exec it, so scripts/run is found as the console's parent.
descendant() {
    local pid
    for pid in $(pgrep -P "$1"); do
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ]; then echo "$pid"; return; fi
        descendant "$pid" "$2" && return
    done
    return 1
}
parent_of() { awk '{print $4}' "/proc/$1/stat" 2>/dev/null; }
mkdir "$work/tty-tmp"
TMPDIR=$work/tty-tmp script -qefc "bash '$src/scripts/run'" /dev/null </dev/null >/dev/null 2>&1 &
scriptpid=$!
run=""
if wait_for 'console=$(descendant $scriptpid pelmora) && run=$(parent_of $console) && [ -n "$(child $run pelmora-unit)" ]'; then
    unit=$(child "$run" pelmora-unit)
    kill -KILL "$unit"
    kill -TERM "$console"
    wait_for "! kill -0 $run 2>/dev/null" || fail "terminal: scripts/run did not end"
    kill -0 "$unit" 2>/dev/null && fail "terminal: the unit was left running"
    left=$(ls -A "$work/tty-tmp" | grep '^pelmora-unit' || true)
    if [ -n "$left" ]; then
        fail "terminal: left behind: $left"
    else
        echo "ok: with a terminal, unit killed first"
    fi
else
    fail "terminal: the console did not start"
fi
kill "$scriptpid" 2>/dev/null
wait "$scriptpid" 2>/dev/null

# The README's example, as written, in an interactive shell with job control.
example=$(sed -n '/pelmora-unit --quiet --link \/tmp\/unit/,/socat/p' "$src/README.md" | sed 's/^    //')
if [ "$(printf '%s\n' "$example" | wc -l)" -ne 2 ]; then
    fail "README: the socat example was not found"
else
    example=${example//\/tmp\/unit/$work\/unit}
    example=${example//build\//$build\/}
    # A person types the second line when the first has started the unit.
    {
        printf '%s\n' "$example" | sed -n 1p
        echo "for _ in \$(seq 200); do [ -e '$work/unit' ] && break; sleep 0.05; done"
        printf '%s\n' "$example" | sed -n 2p
        printf '%s\n' "sleep 0.5" "kill %1" "exit"
    } >"$work/example.sh"
    # Each line typed into an interactive shell, so a background job that reads the terminal would stop.
    timeout 20 script -qefc "bash --norc --noprofile -i" "$work/example.typescript" <"$work/example.sh" \
        >"$work/example.out" 2>&1
    if ! tr -d '\r' <"$work/example.out" | grep -q '06 02 58'; then
        fail "README: the socat example got no 58h answer"
        tr -d '\r' <"$work/example.out"
    fi
    if grep -q 'Stopped' "$work/example.out"; then
        fail "README: the example's unit stopped (tty input)"
    fi
    # A unit the example left behind (only ours: it carries this run's link name).
    for pid in $(pgrep -f -- "--link $work/unit"); do kill -KILL "$pid"; done
    [ "$failures" -eq 0 ] && echo "ok: the README's socat example answers"
fi

rm -rf "$work"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
