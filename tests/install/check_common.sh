# Sourced by the install checks: their two arguments, a temporary folder removed on exit, and the tally
# of failed checks. The sourcing script sets usage and tmp_name first; it gets build, version, work and
# fail, and ends with finish.
build=${1:?usage: $usage}
version=${2:?usage: $usage}
work=$(mktemp -d "${TMPDIR:-/tmp}/$tmp_name.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# finish WHAT SUMMARY: exits 1 when any check failed, else prints SUMMARY.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) of $1 failed" >&2
        exit 1
    fi
    echo "$2"
}
