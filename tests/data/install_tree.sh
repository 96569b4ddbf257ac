#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a prefix, moves that prefix elsewhere, and runs the
# installed programs from there: they must find the installed assets beside
# themselves, wherever the tree lands.
# usage: install_tree.sh BUILD_DIR ICON_SVG ASSET_DIR
set -euo pipefail
build="$1" svg="$2" assets="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unset BRIMLUX_ASSETS

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/moved"
prefix="$scratch/moved"
failed=0

for file in \
    bin/brimlux bin/brimlux-cli libexec/brimlux/brimlux-cli-photos \
    share/applications/app.brimlux.Brimlux.desktop \
    share/metainfo/app.brimlux.Brimlux.metainfo.xml \
    share/icons/hicolor/scalable/apps/app.brimlux.Brimlux.svg \
    share/icons/hicolor/16x16/apps/app.brimlux.Brimlux.png \
    share/icons/hicolor/48x48/apps/app.brimlux.Brimlux.png \
    share/icons/hicolor/256x256/apps/app.brimlux.Brimlux.png \
    share/icons/hicolor/512x512/apps/app.brimlux.Brimlux.png \
    share/man/man1/brimlux.1.gz share/man/man1/brimlux-cli.1.gz \
    share/bash-completion/completions/brimlux-cli \
    share/doc/brimlux/LICENSE share/doc/brimlux/copyright share/doc/brimlux/changelog.gz \
    share/brimlux/assets/luts/L1.png share/brimlux/assets/luts/L34.png \
    share/brimlux/assets/dust/D1.png share/brimlux/assets/dust/D5.png; do
    [ -s "$prefix/$file" ] || { echo "not installed: $file"; failed=1; }
done
# The photo commands' program is brimlux-cli's helper, not a command of its own.
[ ! -e "$prefix/bin/brimlux-cli-photos" ] || { echo "brimlux-cli-photos installed in bin/"; failed=1; }
for page in brimlux brimlux-cli; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" || { echo "$page.1.gz is not gzip"; failed=1; }
done
# Every image of the source's asset folders and the licence notes beside them, and nothing else.
shipped="$(cd "$assets" && find . \( -name '*.png' -o -name '*.LICENSE.txt' \) -not -path './looks/*' -not -path './classic/*' | sort)"
installed="$(cd "$prefix/share/brimlux/assets" && find . -type f | sort)"
[ "$shipped" = "$installed" ] || { echo "installed assets differ from the source's:"; diff <(echo "$shipped") <(echo "$installed"); failed=1; }
# Nothing of the build's own (static libraries, tests, benchmarks) comes along.
extra="$(cd "$prefix" && find . -type f \( -name '*.a' -o -name '*test*' -o -name '*bench*' \))"
[ -z "$extra" ] || { echo "installed by mistake: $extra"; failed=1; }

for program in brimlux brimlux-cli; do
    version="$("$prefix/bin/$program" --version)"
    [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "$program --version: '$version'"; failed=1; }
done

rsvg-convert -w 320 -h 240 "$svg" -o "$scratch/photo.png"
"$prefix/bin/brimlux-cli" render --no-progress --filter S7 --intensity 80 --dust D1 "$scratch/photo.png" -o "$scratch/out.jpg" \
    || { echo "the installed brimlux-cli could not render"; failed=1; }
[ -s "$scratch/out.jpg" ] || { echo "no render written"; failed=1; }

# The installed dust texture, not the source tree's, is the one read: spoilt,
# the render that uses it fails.
echo "not a picture" >"$prefix/share/brimlux/assets/dust/D1.png"
if "$prefix/bin/brimlux-cli" render --no-progress --filter S7 --dust D1 "$scratch/photo.png" -o "$scratch/spoilt.jpg" 2>/dev/null; then
    echo "the installed brimlux-cli read its dust from outside its prefix"
    failed=1
fi
exit "$failed"
