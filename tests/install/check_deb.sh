#!/bin/sh
# Builds the Debian package of a built tree with CPack into a temporary folder and checks its control
# data (run-time dependencies from dpkg-shlibdeps) and its contents. The build tree itself is not touched.
# Usage: check_deb.sh BUILD_DIR VERSION
set -eu

usage="check_deb.sh BUILD_DIR VERSION"
tmp_name=pelmora-deb
. "$(dirname "$0")/check_common.sh"
out=$work

command -v dpkg-shlibdeps >/dev/null 2>&1 || {
    echo "FAIL: dpkg-shlibdeps is missing (apt-get install dpkg-dev)" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
}
# dpkg-shlibdeps failing only warns in CPack and leaves a package without dependencies.
if grep -qi 'shlibdeps.*\(error\|fail\)' "$out/cpack.log"; then
    cat "$out/cpack.log" >&2
    fail "dpkg-shlibdeps did not run cleanly"
fi

deb=$(ls "$out"/pelmora_"$version"_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    ls "$out" >&2
    echo "FAIL: no pelmora_${version}_*.deb was made" >&2
    exit 1
fi

[ "$(dpkg-deb -f "$deb" Package)" = "pelmora" ] || fail "the package is not called pelmora"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6network6 libc6; do
    printf '%s\n' "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
printf '%s\n' "$recommends" | grep -q "fonts-noto-cjk" || fail "Recommends lacks a font with the full-width forms"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/pelmora ./usr/bin/pelmora-unit ./usr/bin/pelmora-cli ./usr/share/applications/pelmora.desktop \
    ./usr/share/icons/hicolor/scalable/apps/pelmora.svg ./usr/share/icons/hicolor/48x48/apps/pelmora.png \
    ./usr/share/man/man1/pelmora.1.gz ./usr/share/man/man1/pelmora-unit.1.gz ./usr/share/man/man1/pelmora-cli.1.gz \
    ./usr/share/doc/pelmora/copyright ./usr/share/bash-completion/completions/pelmora-cli \
    ./usr/share/zsh/vendor-completions/_pelmora-cli ./usr/share/fish/vendor_completions.d/pelmora-cli.fish; do
    printf '%s\n' "$contents" | grep -qx "$path" || fail "the package lacks $path"
done

printf '%s\n' "$contents" | grep -q '/pelmora/pelmora-cli-pictures\.so$' || fail "the package lacks pelmora-cli's picture module"
printf '%s\n' "$contents" | grep -q '/pelmora/pelmora-network\.so$' || fail "the package lacks the network module"

finish "the Debian package" "Debian package $(basename "$deb"): all checks passed"
