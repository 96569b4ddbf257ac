#!/bin/sh
# Compares our cube stage with ffmpeg's lut3d filter on the same .cube file:
# first the stage alone (brimlux-cube-stage against lut3d, both in 8 bits),
# then `brimlux-cli render --lut` (strength 100, no dust) against lut3d followed
# by the same chain: brimlux-cli renders ffmpeg's result through a 2-point
# identity table, which our cube stage passes through unchanged, so both
# outputs went through the same sharpening, aberration and vignette and differ
# only where the two cube stages do. Both of ffmpeg's common interpolations are
# shown: it defaults to tetrahedral, our cube stage is trilinear.
#
# Usage: scripts/compare-lut3d.sh LOOK.cube PHOTO [BUILD_DIR]
# Needs ffmpeg (scripts/install-deps.sh --bench) and python3.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 LOOK.cube PHOTO [BUILD_DIR]" >&2; exit 2; }
cube=$(realpath "$1")
photo=$2
build=${3:-build}
cli=$(realpath "$build/cli/brimlux-cli")
cube_stage=$(realpath "$build/bench/brimlux-cube-stage")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The person's looks of this run only.
export BRIMLUX_DATA_DIR="$work/data"

printf 'LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n' >"$work/identity.cube"
# One upright 8-bit RGB picture without metadata, so both tools read the same pixels.
ffmpeg -loglevel error -i "$photo" -frames:v 1 -pix_fmt rgb24 "$work/photo.png"
"$cli" render --lut "$cube" --no-progress "$work/photo.png" -o "$work/ours.png"

raw() { ffmpeg -loglevel error -i "$1" -f rawvideo -pix_fmt rgb24 "$2"; }
raw "$work/ours.png" "$work/ours.rgb"
# Prints how far two raw RGB pictures of the same size are apart.
compare() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
assert len(a) == len(b), "sizes differ"
diffs = [abs(x - y) for x, y in zip(a, b)]
histogram = {}
for d in diffs:
    histogram[d] = histogram.get(d, 0) + 1
print(f"{sys.argv[3]}: max {max(diffs)}, mean {sum(diffs) / len(diffs):.4f} levels; channel values off by "
      + ", ".join(f"{d}: {100 * n / len(diffs):.2f}%" for d, n in sorted(histogram.items()) if d))
PY
}

# The cube stage alone: our lookup of the table against ffmpeg's, both written in 8 bits.
"$cube_stage" "$cube" "$work/photo.png" "$work/stage.png"
raw "$work/stage.png" "$work/stage.rgb"

for interp in trilinear tetrahedral; do
    cp "$cube" "$work/look.cube"  # a path without characters ffmpeg's filter syntax would read
    (cd "$work" && ffmpeg -loglevel error -i photo.png -vf "lut3d=file=look.cube:interp=$interp" \
        -pix_fmt rgb24 "ffmpeg-$interp.png")
    raw "$work/ffmpeg-$interp.png" "$work/ffmpeg-$interp.rgb"
    compare "$work/stage.rgb" "$work/ffmpeg-$interp.rgb" "cube stage alone, ffmpeg lut3d $interp vs ours"
    "$cli" render --lut "$work/identity.cube" --no-progress "$work/ffmpeg-$interp.png" -o "$work/chain-$interp.png"
    raw "$work/chain-$interp.png" "$work/chain-$interp.rgb"
    compare "$work/ours.rgb" "$work/chain-$interp.rgb" "ffmpeg lut3d $interp then our chain vs ours"
done
