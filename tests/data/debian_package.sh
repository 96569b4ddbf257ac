#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package and checks what a machine installing it gets: the
# programs under /usr, the libraries they need as dependencies, and programs
# that run from the unpacked tree.
# usage: debian_package.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unset BRIMLUX_ASSETS

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb="$(ls "$scratch"/out/brimlux_*.deb)"
failed=0

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libtbb12 libturbojpeg0 libheif1 libexiv2-27 libpng16-16 \
    liblcms2-2 libsqlite3-0 libhwy1; do
    grep -q "\b$library\b" <<<"$depends" || { echo "Depends lacks $library: $depends"; failed=1; }
done
contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for file in ./usr/bin/brimlux ./usr/bin/brimlux-cli ./usr/libexec/brimlux/brimlux-cli-photos \
    ./usr/share/doc/brimlux/copyright ./usr/share/doc/brimlux/changelog.gz \
    ./usr/share/applications/app.brimlux.Brimlux.desktop \
    ./usr/share/metainfo/app.brimlux.Brimlux.metainfo.xml ./usr/share/brimlux/assets/dust/D1.png; do
    grep -qxF "$file" <<<"$contents" || { echo "not in the package: $file"; failed=1; }
done

dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/brimlux-cli" --version >/dev/null || { echo "the packaged brimlux-cli does not run"; failed=1; }
"$scratch/root/usr/bin/brimlux-cli" filters >/dev/null || { echo "the packaged brimlux-cli cannot list its filters"; failed=1; }
# The photo commands run in the program the package keeps in /usr/libexec.
rsvg-convert -w 64 -h 48 "$(dirname "$0")/../../data/icons/app.brimlux.Brimlux.svg" -o "$scratch/photo.png"
"$scratch/root/usr/bin/brimlux-cli" render --no-progress --filter S7 --dust D2 "$scratch/photo.png" -o "$scratch/out.jpg" \
    || { echo "the packaged brimlux-cli cannot render"; failed=1; }
exit "$failed"
