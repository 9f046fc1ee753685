#!/bin/sh
# Installs a built tree into a temporary prefix and checks what a desktop user gets from it: the
# programs, the desktop entry, the icon in the theme, the manual pages and the version the program tells.
# Usage: check_install.sh BUILD_DIR VERSION
set -eu

usage="check_install.sh BUILD_DIR VERSION"
tmp_name=pelmora-install
. "$(dirname "$0")/check_common.sh"
prefix=$work

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || {
    cat "$prefix/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
}

for program in pelmora pelmora-unit pelmora-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
    # The installed program must not look for libraries in the build tree.
    if command -v readelf >/dev/null 2>&1 && [ -f "$prefix/bin/$program" ] &&
        readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "bin/$program keeps a run path into the build tree"
    fi
done

desktop="$prefix/share/applications/pelmora.desktop"
if [ -f "$desktop" ]; then
    grep -qx 'Exec=pelmora' "$desktop" || fail "the desktop entry does not start pelmora"
    grep -qx 'Icon=pelmora' "$desktop" || fail "the desktop entry does not name the pelmora icon"
    grep -qx 'Categories=Utility;Development;' "$desktop" || fail "the desktop entry has other categories"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate refuses the desktop entry"
    fi
else
    fail "share/applications/pelmora.desktop is missing"
fi

grep -q 'DissectorTable' "$prefix/share/pelmora/wireshark/pelmora.lua" 2>/dev/null ||
    fail "share/pelmora/wireshark/pelmora.lua is missing"

icons="$prefix/share/icons/hicolor"
grep -q '<svg' "$icons/scalable/apps/pelmora.svg" 2>/dev/null || fail "no scalable pelmora.svg in the icon theme"
for size in 16x16 32x32 48x48 256x256; do
    png="$icons/$size/apps/pelmora.png"
    if [ -f "$png" ]; then
        # Bytes 2 to 4 of every PNG spell "PNG".
        [ "$(head -c 4 "$png" | tail -c 3)" = "PNG" ] || fail "$size/apps/pelmora.png is not a PNG"
    else
        fail "no $size pelmora.png in the icon theme"
    fi
done

for page in pelmora pelmora-unit pelmora-cli; do
    man="$prefix/share/man/man1/$page.1"
    if [ -f "$man.gz" ]; then
        text=$(gzip -dc "$man.gz") || fail "$page.1.gz is not gzip data"
    elif [ -f "$man" ]; then
        text=$(cat "$man")
    else
        fail "share/man/man1/$page.1(.gz) is missing"
        continue
    fi
    printf '%s\n' "$text" | grep -q "^\.TH .*\"Pelmora $version\"" || fail "$page.1 does not carry version $version"
    printf '%s\n' "$text" | grep -q '^\.SH EXIT STATUS' || fail "$page.1 has no EXIT STATUS section"
    # Every option the program lists in --help is in its page (Qt's own --help-all aside).
    [ -x "$prefix/bin/$page" ] || continue
    plain=$(printf '%s\n' "$text" | sed 's/\\-/-/g')
    options=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$page" --help |
        sed -n 's/^ *\(-[a-zA-Z?], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p')
    [ -n "$options" ] || fail "$page --help lists no options"
    for option in $options; do
        [ "$option" = --help-all ] && continue
        printf '%s\n' "$plain" | grep -qE -- "$option([^a-z-]|\$)" || fail "$page.1 does not describe $option"
    done
done

if [ -x "$prefix/bin/pelmora" ]; then
    answer=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/pelmora" --version 2>&1) || fail "pelmora --version failed"
    [ "$answer" = "pelmora $version" ] || fail "pelmora --version printed \"$answer\", not \"pelmora $version\""
fi

if [ -x "$prefix/bin/pelmora-cli" ]; then
    answer=$("$prefix/bin/pelmora-cli" --version 2>&1) || fail "pelmora-cli --version failed"
    [ "$answer" = "pelmora-cli $version" ] || fail "pelmora-cli --version printed \"$answer\""
    # A window-less tool: no widgets, and the GUI library only in the picture module it loads on demand.
    if command -v readelf >/dev/null 2>&1 && readelf -d "$prefix/bin/pelmora-cli" | grep -qE 'libQt6(Widgets|Gui)'; then
        fail "bin/pelmora-cli links Qt Widgets or Qt Gui"
    fi
    # A picture command finds the installed module: the picture is read, then the missing port ends it (3).
    printf 'P1\n1 1\n1\n' >"$prefix/dot.pbm"
    status=0
    "$prefix/bin/pelmora-cli" --port "$prefix/no-such-device" 43 "$prefix/dot.pbm" >/dev/null 2>"$prefix/cli.err" || status=$?
    [ "$status" -eq 3 ] || fail "pelmora-cli 43 FILE from the installed tree ended with $status: $(cat "$prefix/cli.err")"
fi

# The completion scripts the program wrote from its own tables; bash reads its own without an error.
for script in share/bash-completion/completions/pelmora-cli share/zsh/vendor-completions/_pelmora-cli \
    share/fish/vendor_completions.d/pelmora-cli.fish; do
    [ -s "$prefix/$script" ] || fail "$script is missing"
done
if [ -s "$prefix/share/bash-completion/completions/pelmora-cli" ]; then
    bash -n "$prefix/share/bash-completion/completions/pelmora-cli" || fail "the bash completion does not parse"
    grep -q "Keep Current Setting" "$prefix/share/bash-completion/completions/pelmora-cli" ||
        fail "the bash completion lacks the values of 5A"
fi

# The network kinds of port live in a module of their own, loaded when a tcp:// or rfc2217:// device opens:
# a local device never loads QtNetwork.
module=$(find "$prefix" -path '*/pelmora/pelmora-network.so' | head -n 1)
[ -n "$module" ] || fail "the network module pelmora/pelmora-network.so is not installed"
for program in pelmora pelmora-cli; do
    if command -v readelf >/dev/null 2>&1 && [ -f "$prefix/bin/$program" ] &&
        readelf -d "$prefix/bin/$program" | grep -q 'libQt6Network'; then
        fail "bin/$program links Qt Network itself"
    fi
done
# pelmora-cli on a network device that does not answer: the port cannot be opened (3), for a reason of the
# network, not of the module; then without the module, and with a module that is no library: 3 again,
# naming the module, never a crash.
cli_network() {
    status=0
    "$prefix/bin/pelmora-cli" --timeout 100 --port tcp://127.0.0.1:1 58 >/dev/null 2>"$prefix/cli.err" || status=$?
}
if [ -x "$prefix/bin/pelmora-cli" ] && [ -n "$module" ]; then
    cli_network
    [ "$status" -eq 3 ] || fail "pelmora-cli on a network device that does not answer ended with $status"
    grep -q 'pelmora-network' "$prefix/cli.err" && fail "the installed network module did not load: $(cat "$prefix/cli.err")"
    mv "$module" "$module.away"
    cli_network
    [ "$status" -eq 3 ] || fail "pelmora-cli without its network module ended with $status: $(cat "$prefix/cli.err")"
    grep -q 'pelmora-network' "$prefix/cli.err" || fail "pelmora-cli without its network module said: $(cat "$prefix/cli.err")"
    echo 'not a library' >"$module"
    cli_network
    [ "$status" -eq 3 ] || fail "pelmora-cli with a broken network module ended with $status: $(cat "$prefix/cli.err")"
    grep -q 'pelmora-network' "$prefix/cli.err" || fail "pelmora-cli with a broken network module said: $(cat "$prefix/cli.err")"
    mv "$module.away" "$module"
fi

finish "the installed tree" "installed tree in a temporary prefix: all checks passed"
