#!/bin/sh
# Makes the Debian package from the built tree, unpacks it and checks what it holds: the three
# programs, the desktop entry, the icons, the metainfo, the manual pages, the FTP script, the
# dependencies, and that the unpacked bidmoor-cli runs.
#   package_test.sh CPACK BUILD_DIRECTORY VERSION APP_ID
set -eu
cpack=$1
build=$2
version=$3
app_id=$4

for tool in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (Debian package dpkg-dev)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Its own output directory, so that it never meets a package made by hand in the build tree.
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb="$work/out/bidmoor_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    echo "no package $(basename "$deb"); cpack made:"
    ls "$work/out"
    exit 1
fi
root="$work/root"
dpkg-deb -x "$deb" "$root"

failed=0
fail() {
    echo "$*"
    failed=1
}

share=usr/share
for file in usr/bin/bidmoor usr/bin/bidmoor-cli usr/bin/bidmoor-sample-server \
    $share/applications/bidmoor.desktop $share/metainfo/$app_id.metainfo.xml \
    $share/man/man1/bidmoor.1.gz $share/man/man1/bidmoor-cli.1.gz $share/bidmoor/ftp_server.py; do
    [ -f "$root/$file" ] || fail "missing: /$file"
done
for program in bidmoor bidmoor-cli bidmoor-sample-server; do
    [ -x "$root/usr/bin/$program" ] || fail "not executable: /usr/bin/$program"
done
# Nothing else: no test programs, no drawing tool, no files outside /usr.
extra=$(cd "$root" && find . -type f ! -path './usr/share/*' ! -path './usr/bin/bidmoor' \
    ! -path './usr/bin/bidmoor-cli' ! -path './usr/bin/bidmoor-sample-server')
[ -z "$extra" ] || fail "unexpected files: $extra"

# Each icon is a PNG of its size: the width and height are the big-endian words at 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
    icon="$root/$share/icons/hicolor/${size}x$size/apps/bidmoor.png"
    if [ ! -f "$icon" ]; then
        fail "missing: icon ${size}x$size"
        continue
    fi
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$signature" = 89504e470d0a1a0a ] || fail "icon ${size}x$size is not a PNG"
    [ "$dimensions" = "${size}x$size" ] || fail "icon ${size}x$size is $dimensions"
done

grep -qx 'Exec=bidmoor --data-dir' "$root/$share/applications/bidmoor.desktop" ||
    fail "the desktop entry does not start bidmoor in its data directory"
grep -qx 'Icon=bidmoor' "$root/$share/applications/bidmoor.desktop" ||
    fail "the desktop entry does not name the icon"
for page in bidmoor bidmoor-cli; do
    gzip -dc "$root/$share/man/man1/$page.1.gz" | grep -q '^\.TH ' || fail "$page.1.gz is no manual page"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libcurl4 libqt6core6 libqt6widgets6 python3 python3-pyftpdlib; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -Eq "^ *$package( |\$)" ||
        fail "Depends lacks $package: $depends"
done

out=$("$root/usr/bin/bidmoor-cli" --version) || fail "the unpacked bidmoor-cli --version failed"
[ "$out" = "bidmoor-cli $version" ] || fail "the unpacked bidmoor-cli says: $out"

[ "$failed" -eq 0 ] && echo "package $(basename "$deb") is complete"
exit "$failed"
