#!/bin/bash
# Records the replay corpus again from pelmora-unit: one session file (*.jsonl) per scenario with the
# lines pelmora-cli printed for it (*.expected). A session recorded elsewhere (real hardware) is added by
# copying its file here and writing its .expected (pelmora-cli decode shows the lines).
#
#     tests/replay/record.sh [BUILD_DIR]        # default: build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
unit_bin=$build/sim/pelmora-unit
cli_bin=$build/cli/pelmora-cli
console_bin=$build/tests/replay_record_console
work=$(mktemp -d /tmp/pelmora-record.XXXXXX)
unit_pid=
cleanup() {
    if [ -n "$unit_pid" ]; then kill "$unit_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

start_unit() {
    "$unit_bin" --quiet --link "$work/unit" "$@" </dev/null >"$work/unit.out" 2>&1 &
    unit_pid=$!
    for _ in $(seq 100); do [ -e "$work/unit" ] && return 0; sleep 0.05; done
    echo "pelmora-unit did not start" >&2
    exit 1
}

stop_unit() {
    kill "$unit_pid"
    wait "$unit_pid" || true
    unit_pid=
}

# record NAME "UNIT OPTIONS" "CLI OPTIONS" < run file: one session of pelmora-cli run.
record() {
    local name=$1 unit_options=$2 cli_options=$3
    rm -f "$here/$name.jsonl"
    # shellcheck disable=SC2086
    start_unit $unit_options
    # shellcheck disable=SC2086
    "$cli_bin" --port "$work/unit" --record "$here/$name.jsonl" --keep-going $cli_options run - \
        >"$here/$name.expected" || true
    stop_unit
    echo "$name: $(wc -l <"$here/$name.expected") transactions"
}

# Pictures for the image and character commands: P1 bitmaps, 1 is a dot.
picture() { # WIDTH HEIGHT FILE
    { echo P1; echo "$1 $2"; for ((y = 0; y < $2; y++)); do
        for ((x = 0; x < $1; x++)); do printf '%d ' $(((x + y) % 2)); done; echo; done; } >"$3"
}
picture 1 16 "$work/column.pbm"
picture 8 8 "$work/block.pbm"
picture 16 16 "$work/glyph16.pbm"
picture 8 16 "$work/glyph8.pbm"

record commands "--card --auto-insert 100" "" <<RUN
3B --text 1234567890
3C --text 24680
3D --text 13579
31 --track 7
21
22
23
29
2A
2B
25
26
27
32 --track 1
35 --text ABC
36 --text 123
37 --text 456
38 --text DEF
39 --text 789
3A --text 012
40
41 --direction 0 --x 10 --y 47 --text Hello
42 --image 1
43 --x 5 --y 0 $work/column.pbm
4D --x 20 --y 2 $work/block.pbm
44 --size "16 dot" --number 1 $work/glyph16.pbm
45 --size "16 dot" --number 2 $work/glyph8.pbm
4E --type CODE128 --set B --data "Card 42"
46 --method 0
47 --method 0
48 --method 0
49
50 --discharge front
51
52
53
54
55
58
59
5A --buzzer "1 Cycle" --color Red --led Flashing
5B --enable --yes
5F
91 --setting A1 --yes
95
96
RUN

# Each fault of the unit, on a few commands.
fault_commands=$'58\n59\n21\n5F'
record reject-every "--card --reject-every 2" "" <<<"$fault_commands"
record resend "--card --resend 2" "" <<<"$fault_commands"
record garbage-first "--card --garbage-first" "" <<<"$fault_commands"
record bad-bcc "--card --bad-bcc" "--timeout 300" <<<$'58\n59'
record wrong-code "--card --wrong-code" "--timeout 300" <<<$'58\n59'
record delay "--card --delay 40" "" <<<"$fault_commands"
record silent "--card --silent" "--timeout 300" <<<$'58\n59'
record byte-by-byte "--card --byte-by-byte" "" <<<"$fault_commands"
record noise "--card --noise 200" "" <<<$'58\n59'
# A resend storm: forty resend requests before every answer, and one that never ends.
record resend-storm "--card --resend 40" "" <<<$'58\n59'
record resend-forever "--card --resend forever" "--timeout 10" <<<$'58'

# Nested transactions: a cancel clicked in the console while a read waits for a card.
rm -f "$here/nested-cancel.jsonl"
start_unit
"$console_bin" "$work/unit" "$here/nested-cancel.jsonl" >"$here/nested-cancel.expected"
stop_unit
echo "nested-cancel: $(wc -l <"$here/nested-cancel.expected") transactions"
