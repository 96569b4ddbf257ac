#!/usr/bin/env bash
# Camera raw files against JPEG and against LibRaw's own tool, on a 24 MP
# photograph made into a DNG (raw data in a sub-directory, a quarter-size
# preview JPEG in the first): a decode beside dcraw_emu with the same
# settings, a full-size export beside the export of the same photo as a JPEG,
# and the grid's first frame on 200 raw files beside 200 JPEGs (links to one
# file each, so the disk is not what is timed). Wall times, user and system
# CPU, peak memory (KB) and minor page faults, three runs each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --bench
"$root/scripts/build.sh"
data="$root/build/bench-data/raw"
mkdir -p "$data"
photo="$data/photo24mp.jpg"
if [ ! -f "$photo" ]; then
  src=$(ls -S /usr/share/wallpapers/BytheWater/contents/images/*.jpg | head -1)
  convert "$src" -resize 6000x4000^ -gravity center -extent 6000x4000 -sampling-factor 2x2 -quality 92 "$photo"
fi
dng="$data/photo24mp.dng"
[ -f "$dng" ] || "$root/build/bench/brimlux-make-dng" "$photo" "$dng"
timed() { /usr/bin/time -f "$1: %e s wall, %U s user, %S s sys, %M KB peak, %R minor faults" "${@:2}" > /dev/null; }
cli="$root/build/cli/brimlux-cli"
for i in 1 2 3; do
  timed "decode, brimlux" "$root/build/bench/brimlux-decode-file" "$dng" /dev/null
  timed "decode, dcraw_emu" dcraw_emu -w -o 1 -g 2.4 12.92 -Z - "$dng"
done
for i in 1 2 3; do
  timed "export from the DNG" "$cli" render -f L5 --dust D1 --force "$dng" -o "$data/out-raw.jpg"
  timed "export from the JPEG" "$cli" render -f L5 --dust D1 --force "$photo" -o "$data/out-jpeg.jpg"
done
for kind in dng jpg; do
  library="$data/library-$kind"
  if [ ! -d "$library" ]; then
    mkdir -p "$library"
    for n in $(seq -w 1 200); do ln "$data/photo24mp.$kind" "$library/IMG_0$n.$kind"; done
  fi
done
. "$root/scripts/app-sandbox.sh"
for kind in dng jpg; do
  echo "== grid of 200 $kind files: indexing run (not counted)"
  run_app --library "$data/library-$kind" --benchmark > /dev/null
  for i in 1 2 3; do
    echo "== grid of 200 $kind files, empty thumbnail cache"
    rm -rf "$scratch/cache"
    run_app --library "$data/library-$kind" --benchmark | sed -n 1,2p
  done
  rm -rf "$scratch/data" "$scratch/cache"
done
