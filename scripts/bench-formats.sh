#!/usr/bin/env bash
# Times each photo decoder against its format's own command-line decoder on
# the same 12 MP photo (4032 x 3024, cut from a Debian wallpaper as
# scripts/bench.sh does), one whole process each, side by side in one
# hyperfine run per format: brimlux-decode-file (decode as the app does, write
# a PPM) against dwebp -ppm, djxl (PPM), avifdec (y4m, and PNG without
# compression: libavif's only RGB output) and tiffcp -c none (8 and 16-bit).
# Also prints user+sys CPU and peak memory, which a shared machine's load
# disturbs less than wall time. Results go to build/bench-results/formats.md.
#
#   scripts/bench-formats.sh [-r RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=10
[ "${1:-}" = "-r" ] && runs="$2"
decode="$root/build/bench/brimlux-decode-file"
[ -x "$decode" ] || { echo "build/bench/brimlux-decode-file is missing: build first" >&2; exit 1; }
data="$root/build/bench-data/formats"
results="$root/build/bench-results"
mkdir -p "$data" "$results"
cd "$data"
if [ ! -f photo.png ]; then
  src=$(ls -S /usr/share/wallpapers/Autumn/contents/images/*.jpg | head -1)
  # No gAMA or other colour chunks: every encoder then tags the photo sRGB.
  convert "$src" -resize 4032x3024^ -gravity center -extent 4032x3024 -define png:exclude-chunk=all photo.png
fi
[ -f photo.webp ] || cwebp -quiet -q 90 photo.png -o photo.webp
[ -f photo.jxl ] || cjxl --quiet photo.png photo.jxl
[ -f photo.avif ] || avifenc -s 6 -j all photo.png photo.avif >/dev/null
[ -f photo.tif ] || convert photo.png -compress lzw photo.tif
[ -f photo16.tif ] || convert photo.png -depth 16 -compress zip photo16.tif
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
report="$results/formats.md"
{
  echo "| file | command | mean wall ms | user+sys ms | peak MB |"
  echo "|---|---|---|---|---|"
} >"$report"
time_pair() {
  local file=$1
  shift
  hyperfine -N -w 2 -r "$runs" --export-json "$out/h.json" "$decode $file $out/ours.ppm" "$@" >/dev/null
  python3 - "$out/h.json" "$file" >>"$report" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    words = r["command"].split()
    print(f"| {sys.argv[2]} | {words[0].split('/')[-1]} to {words[-1].split('.')[-1]} | {r['mean']*1000:.0f} | {(r['user']+r['system'])*1000:.0f} | |")
PY
  for command in "$decode $file $out/ours.ppm" "$@"; do
    local tool=${command%% *}
    /usr/bin/time -f "| $file | ${tool##*/} to ${command##*.} | | | %M KB |" $command >/dev/null 2>>"$report" || true
  done
}
time_pair photo.webp "dwebp -quiet photo.webp -ppm -o $out/tool.ppm"
time_pair photo.jxl "djxl --quiet photo.jxl $out/tool.ppm"
time_pair photo.avif "avifdec -j all photo.avif $out/tool.y4m" "avifdec -j all --png-compress 0 photo.avif $out/tool.png"
time_pair photo.tif "tiffcp -c none photo.tif $out/tool.tif"
time_pair photo16.tif "tiffcp -c none photo16.tif $out/tool.tif"
echo "load average while timing: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$report"
cat "$report"
