# Sourced by the checks that read the console from outside the program: a work folder, a virtual
# display of its own and a runtime folder for the session bus, all gone when the script ends.
# Usage: . screen_session.sh NAME (sets work, DISPLAY and XDG_RUNTIME_DIR; exits if Xvfb cannot start)
work=$(mktemp -d -t "pelmora-$1.XXXXXX")
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses, chosen by the server itself. No reset when its last client leaves: a
# client connecting during one (the console after a probe) would be turned away.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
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
