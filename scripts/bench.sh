#!/usr/bin/env bash
# Times brimlux-cli against the peer tools, measures batch throughput and peak
# memory, runs the engine benchmarks, and ends with one table of the full-size
# goals: our figure, the libvips program's figure from the same run, the ratio
# and whether the goal holds. Results go to build/bench-results/ and the terminal.
#
#   scripts/bench.sh [-r RUNS] [--small] [--no-build]
#
# -r RUNS     timed runs per command (default 5; batches take max(1, RUNS / 2))
# --small     photos cut to 403 x 302 (and 566 x 424 for the large one): checks
#             that the script works end to end in seconds; its figures mean nothing
# --no-build  use the binaries already in build/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shared="${BRIMLUX_SHARED:-$root/../shared}/bench"
runs=5
small=0
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    -r) runs="$2"; shift 2 ;;
    --small) small=1; shift ;;
    --no-build) build=0; shift ;;
    *) echo "usage: $0 [-r RUNS] [--small] [--no-build]" >&2; exit 2 ;;
  esac
done
batch_runs=$(( runs / 2 > 1 ? runs / 2 : 1 ))
if [ $build = 1 ]; then
  "$root/scripts/install-deps.sh" --bench
  "$root/scripts/build.sh"
fi
cli="$root/build/cli/brimlux-cli"
vips="$root/build/bench/vips-chain"
[ -x "$vips" ] || { echo "build/bench/vips-chain is missing: install libvips-dev (install-deps.sh --bench) and rebuild" >&2; exit 1; }
results="$root/build/bench-results"
if [ $small = 1 ]; then
  data="$root/build/bench-data/small"; size=403x302; large=566x424
else
  data="$root/build/bench-data"; size=4032x3024; large=5664x4248
fi
mkdir -p "$data" "$results"

# Real photographs from Debian's wallpapers, cut to 4032 x 3024 (JPEG q92, 4:2:0),
# and one of about 24 MP made from the largest of them.
photos=(EveningGlow Path FallenLeaf ColdRipple BytheWater OneStandsOut ColorfulCups Autumn)
for name in "${photos[@]}"; do
  out="$data/$name.jpg"
  [ -f "$out" ] && continue
  src=$(ls -S /usr/share/wallpapers/$name/contents/images/*.jpg | head -1)
  convert "$src" -resize $size^ -gravity center -extent $size -sampling-factor 2x2 -quality 92 "$out"
done
photo="$data/EveningGlow.jpg"
photo24="$data/EveningGlow-24MP.jpg"
if [ ! -f "$photo24" ]; then
  src=$(ls -S /usr/share/wallpapers/EveningGlow/contents/images/*.jpg | head -1)
  convert "$src" -resize $large^ -gravity center -extent $large -sampling-factor 2x2 -quality 92 "$photo24"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The peer does the same work: S7's lookup image (case L5), the grey dust at 80 %.
look="$root/assets/luts/L5.png"
dust="$shared/dust_4032x3024.png"
if [ $small = 1 ]; then
  # ffmpeg blends only layers of one size.
  [ -f "$data/dust.png" ] || convert "$dust" -resize $size! "$data/dust.png"
  dust="$data/dust.png"
fi
ours="$cli render --filter S7 --dust D1 --force --no-progress $photo -o $work/ours.jpg"
peer="$vips $look $dust $photo $work/vips.jpg"
ours24="$cli render --filter S7 --dust D1 --force --no-progress $photo24 -o $work/ours24.jpg"
peer24="$vips $look $dust $photo24 $work/vips24.jpg"
ffmpeg_chain="ffmpeg -nostdin -v error -y -i $photo -i $dust -filter_complex '[0:v]format=gbrp,lut3d=file=$shared/look64.cube:interp=trilinear,split=3[a][a2][b];[b]gblur=sigma=2.5:steps=3[bl];[a][bl]blend=all_mode=grainextract[hp];[a2][hp]blend=all_mode=grainmerge:all_opacity=0.5,format=rgb24,vignette=angle=PI/8,format=gbrp[v];[1:v]format=gbrp[d];[v][d]blend=all_mode=lighten:all_opacity=0.8,format=yuvj420p' -frames:v 1 -update 1 -q:v 2 $work/ffmpeg.jpg"
floor="djpeg $photo | cjpeg -quality 92 > $work/floor.jpg"

echo "== whole command, 12 MP, against libvips and ffmpeg (same run) =="
hyperfine -N -w 1 -r "$runs" --export-json "$results/render.json" --export-markdown "$results/render-vs-peers.md" \
  -n brimlux-cli "$ours" -n libvips "$peer" -n ffmpeg "sh -c \"$ffmpeg_chain\"" -n decode+encode "sh -c \"$floor\""

echo "== whole command, 24 MP, against libvips (same run) =="
hyperfine -N -w 1 -r "$runs" --export-json "$results/render24.json" -n brimlux-cli "$ours24" -n libvips "$peer24"

echo "== one core each (taskset -c 0), 12 MP =="
hyperfine -N -w 1 -r "$runs" --export-json "$results/one-core.json" \
  -n brimlux-cli "taskset -c 0 $ours" -n libvips "taskset -c 0 $peer"

echo "== batch of 8 photos: one brimlux-cli command against libvips two at a time =="
mkdir -p "$work/batch" "$work/vips-batch"
batch="$cli render --filter S7 --dust D1 --force --no-progress --out-dir $work/batch $(printf "$data/%s.jpg " "${photos[@]}")"
for name in "${photos[@]}"; do echo "$data/$name.jpg $work/vips-batch/$name.jpg"; done > "$work/pairs"
peer_batch="sh -c 'xargs -P 2 -n 2 $vips $look $dust < $work/pairs'"
sequential="sh -c 'for f in ${photos[*]}; do $cli render --filter S7 --dust D1 --force --no-progress $data/\$f.jpg -o $work/seq-\$f.jpg; done'"
hyperfine -N -w 1 -r "$batch_runs" --export-json "$results/batch.json" --export-markdown "$results/batch.md" \
  -n batch "$batch" -n libvips-xargs-P2 "$peer_batch" -n sequential "$sequential"

echo "== peak memory (same run) =="
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }  # kilobytes
{
  echo "ours12 $(peak $ours)"
  echo "peer12 $(peak $peer)"
  echo "ours24 $(peak $ours24)"
  echo "peer24 $(peak $peer24)"
  echo "ffmpeg12 $(peak sh -c "$ffmpeg_chain")"
} | tee "$results/memory.txt"

echo "== minor page faults, peak memory and CPU time (user + system), medians of $runs runs =="
# Load-independent figures: what a render faults in and what its threads compute.
counts() {  # prints the medians of: faults, peak KB, user + system seconds
  for _ in $(seq "$runs"); do /usr/bin/time -f '%R %M %U %S' "$@" 2>&1 >/dev/null | tail -1; done |
    python3 -c 'import sys, statistics as s; r = [l.split() for l in sys.stdin]; print(int(s.median(int(x[0]) for x in r)), int(s.median(int(x[1]) for x in r)), "%.3f" % s.median(float(x[2]) + float(x[3]) for x in r))'
}
{
  echo "ours12 $(counts $ours)"
  echo "peer12 $(counts $peer)"
  echo "floor12 $(counts sh -c "$floor")"
} | tee "$results/counts.txt"

echo "== engine benchmarks on the same photo =="
BRIMLUX_BENCH_PHOTO="$photo" "$root/build/bench/brimlux-engine-bench" \
  --benchmark_filter='BM_CubePreload|BM_PreviewRender|BM_Thumbnails|BM_AberrationTarget' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_out="$results/engine.json" --benchmark_out_format=json |
  tee "$results/engine.txt"

pixels() { identify -format '%w %h' "$1"; }
echo
python3 - "$results" "$(pixels "$photo")" "$(pixels "$photo24")" <<'EOF' | tee "$results/goals.md"
import json, sys
results, size12, size24 = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
def medians(name):
    with open(f"{results}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}
mem = {}
for line in open(f"{results}/memory.txt"):
    key, kb = line.split()
    mem[key] = int(kb) / 1024
render, render24, core, batch = medians("render"), medians("render24"), medians("one-core"), medians("batch")
decoded = lambda size: int(size[0]) * int(size[1]) * 4 / 2**20
rows = []
def row(goal, ours, peer, ratio, holds, unit):
    rows.append(f"| {goal} | {ours:.3f} {unit} | {peer:.3f} {unit} | {ratio:.2f} | {'holds' if holds else 'NOT MET'} |")
r = render["brimlux-cli"] / render["libvips"]
row("3. 12 MP render, wall: ours <= 0.6 x libvips", render["brimlux-cli"], render["libvips"], r, r <= 0.6, "s")
r = render24["brimlux-cli"] / render24["libvips"]
row("3. 24 MP render, wall (ours / libvips)", render24["brimlux-cli"], render24["libvips"], r, r <= 0.6, "s")
r = core["brimlux-cli"] / core["libvips"]
row("3. 12 MP on one core (taskset -c 0): ours < libvips", core["brimlux-cli"], core["libvips"], r, r < 1, "s")
for mp, size in (("12", size12), ("24", size24)):
    bound = decoded(size) + 40
    ours, peer = mem["ours" + mp], mem["peer" + mp]
    holds = ours <= bound and (mp != "12" or ours < peer)
    extra = " and < libvips" if mp == "12" else ""
    row(f"4. {mp} MP peak RSS <= decoded {decoded(size):.0f} MB + 40 MB{extra}", ours, peer, ours / peer, holds, "MB")
counts = {}
for line in open(f"{results}/counts.txt"):
    key, faults, kb, cpu = line.split()
    counts[key] = (int(faults), int(kb) / 1024, float(cpu))
ours, peer = counts["ours12"], counts["peer12"]
rows.append(f"| 1. 12 MP minor page faults <= 30,000 | {ours[0]} | {peer[0]} | {ours[0] / peer[0]:.2f} | "
            f"{'holds' if ours[0] <= 30000 else 'NOT MET'} |")
bound = decoded(size12) + 40
row(f"1. 12 MP peak RSS (same runs) <= decoded {decoded(size12):.0f} MB + 40 MB", ours[1], peer[1], ours[1] / peer[1],
    ours[1] <= bound, "MB")
with open(f"{results}/engine.json") as f:
    engine = json.load(f)["benchmarks"]
# Medians where the runs were repeated, the single run otherwise.
repeated = any(b.get("aggregate_name") == "median" for b in engine)
engine = [b for b in engine if not repeated or b.get("aggregate_name") == "median"]
preview = next(b for b in engine if b["name"].startswith("BM_PreviewRender"))
preview_cpu = preview["cpu_time"] / 1000 if preview["time_unit"] == "ms" else preview["cpu_time"]
budget = 1.2 * (16 * preview_cpu + counts["floor12"][2])
row(f"2. 12 MP CPU <= 1.2 x (16 x preview {preview_cpu:.3f} s + decode/encode {counts['floor12'][2]:.3f} s) = {budget:.3f} s",
    ours[2], peer[2], ours[2] / budget, ours[2] <= budget, "s")
targets = [b for b in engine if b["name"].startswith("BM_AberrationTarget") and not b.get("error_occurred")]
if targets:
    chosen = targets[0]["cpu_time"]
    fastest = min(b["cpu_time"] for b in targets)
    rows.append(f"| 3. aberration, target chosen at run time ({targets[0].get('label', '').split(' (')[0]}) is the fastest | "
                f"{chosen:.1f} ms | fastest {fastest:.1f} ms | {chosen / fastest:.2f} | "
                f"{'holds' if chosen <= fastest * 1.03 else 'NOT MET'} |")
ours_tp, peer_tp = 8 / batch["batch"], 8 / batch["libvips-xargs-P2"]
row("5. batch of 8 x 12 MP, photos/s: ours >= 1.6 x libvips (xargs -P 2)", ours_tp, peer_tp, ours_tp / peer_tp,
    ours_tp / peer_tp >= 1.6, "/s")
print("| goal | ours | libvips, same run | ratio | |")
print("|---|---|---|---|---|")
print("\n".join(rows))
EOF
