#!/usr/bin/env bash
# Times brimlux-cli against the peer tools on a 12 MP photo, measures batch
# throughput and peak memory, then runs the engine benchmarks.
# Results go to build/bench-results/ and the terminal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shared="${BRIMLUX_SHARED:-$root/../shared}/bench"
"$root/scripts/install-deps.sh" --bench
"$root/scripts/build.sh"
cli="$root/build/cli/brimlux-cli"
data="$root/build/bench-data"
results="$root/build/bench-results"
mkdir -p "$data" "$results"

# Real photographs from Debian's wallpapers, cut to 4032 x 3024 (JPEG q92, 4:2:0).
photos=(EveningGlow Path FallenLeaf ColdRipple BytheWater OneStandsOut ColorfulCups Autumn)
for name in "${photos[@]}"; do
  out="$data/$name.jpg"
  [ -f "$out" ] && continue
  src=$(ls -S /usr/share/wallpapers/$name/contents/images/*.jpg | head -1)
  convert "$src" -resize 4032x3024^ -gravity center -extent 4032x3024 -sampling-factor 2x2 -quality 92 "$out"
done
photo="$data/EveningGlow.jpg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ours="$cli render --filter S7 --dust D1 --force $photo -o $work/ours.jpg"
ffmpeg_chain="ffmpeg -nostdin -v error -y -i $photo -i $shared/dust_4032x3024.png -filter_complex '[0:v]format=gbrp,lut3d=file=$shared/look64.cube:interp=trilinear,split=3[a][a2][b];[b]gblur=sigma=2.5:steps=3[bl];[a][bl]blend=all_mode=grainextract[hp];[a2][hp]blend=all_mode=grainmerge:all_opacity=0.5,format=rgb24,vignette=angle=PI/8,format=gbrp[v];[1:v]format=gbrp[d];[v][d]blend=all_mode=lighten:all_opacity=0.8,format=yuvj420p' -frames:v 1 -update 1 -q:v 2 $work/ffmpeg.jpg"
floor="djpeg $photo | cjpeg -quality 92 > $work/floor.jpg"

echo "== whole command, 12 MP, against ffmpeg (same run) =="
hyperfine -N -w 1 -r 5 --export-markdown "$results/render-vs-peers.md" \
  -n brimlux-cli "$ours" -n ffmpeg "sh -c \"$ffmpeg_chain\"" -n decode+encode "sh -c \"$floor\""

echo "== batch of 8 photos: one after another versus one batch command =="
sequential="sh -c 'for f in ${photos[*]}; do $cli render --filter S7 --dust D1 --force --no-progress $data/\$f.jpg -o $work/seq-\$f.jpg; done'"
mkdir -p "$work/batch"
batch="$cli render --filter S7 --dust D1 --force --no-progress --out-dir $work/batch $(printf "$data/%s.jpg " "${photos[@]}")"
hyperfine -N -w 1 -r 3 --export-markdown "$results/batch.md" -n sequential "$sequential" -n batch "$batch"

echo "== peak memory of the 12 MP render =="
for tool in ours ffmpeg; do
  if [ $tool = ours ]; then cmd="$ours"; else cmd="$ffmpeg_chain"; fi
  /usr/bin/time -v sh -c "$cmd" 2>&1 >/dev/null | awk -v t=$tool '/Maximum resident/ {printf "%s: %.0f MB\n", t, $6/1024}'
done | tee "$results/memory.txt"

echo "== engine benchmarks on the same photo =="
BRIMLUX_BENCH_PHOTO="$photo" "$root/build/bench/brimlux-engine-bench" \
  --benchmark_filter='BM_CubePreload|BM_PreviewRender|BM_Thumbnails' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true | tee "$results/engine.txt"
