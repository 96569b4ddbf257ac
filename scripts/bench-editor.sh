#!/usr/bin/env bash
# Times the editor in the real application (offscreen) on a 12 MP photograph
# standing first in a library of 10,000 photos: click to editor, strip
# thumbnails, look changes against the engine's own preview render, the
# strength slider dragged end to end, the four interactions (a strength change
# while the slider moves, a dust change, a change to a look prepared in the
# background and to one not prepared) from the request to the preview on
# screen and in the engine alone, an export against brimlux-cli rendering the
# same photo and look in the same run, and memory after ten openings.
# BENCH_EDITOR_RUNS sets the number of timed runs of the application (3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --bench
"$root/scripts/build.sh"
data="$root/build/bench-data"
mkdir -p "$data/photos"
[ -d "$data/photos/library-10000" ] || "$root/build/tests/photos/brimlux_photos_bench" "$data/photos" 10000
photo="$data/EveningGlow.jpg"
if [ ! -f "$photo" ]; then
  src=$(ls -S /usr/share/wallpapers/EveningGlow/contents/images/*.jpg | head -1)
  convert "$src" -resize 4032x3024^ -gravity center -extent 4032x3024 -sampling-factor 2x2 -quality 92 "$photo"
fi
library="$data/photos/library-editor"
if [ ! -d "$library" ]; then
  # The generated library, linked rather than copied, and the photograph,
  # dated now, so that it stands first in the grid.
  cp -al "$data/photos/library-10000" "$library"
  cp "$photo" "$library/photo12mp.jpg"
  touch "$library/photo12mp.jpg"
fi
rm -rf "$library/Brimlux"
. "$root/scripts/app-sandbox.sh"
run() { run_app --library "$library" --benchmark-editor; }
echo "== indexing run (not counted)"; run > /dev/null || true
look=S7
: > "$scratch/interactions.txt"
for i in $(seq 1 "${BENCH_EDITOR_RUNS:-3}"); do
  echo "== editor, run $i"
  run | tee "$scratch/run.txt"
  look=$(sed -n 's/.*(look \([^,]*\),.*/\1/p' "$scratch/run.txt")
  grep -E '^(strength change|dust change|change to a look|preview parts)' "$scratch/run.txt" | sed "s/^/run $i: /" >> "$scratch/interactions.txt"
  rm -rf "$library/Brimlux"
done
echo "== the four interactions in the application, each run (targets: medians of 4, 4, 4 and 35 ms at 1000 x 750)"
cat "$scratch/interactions.txt"
echo "== the same interactions in the engine alone, on the photo scaled to 1000 px wide, same run"
BRIMLUX_BENCH_PHOTO="$photo" "$root/build/bench/brimlux-engine-bench" \
  --benchmark_filter='BM_Preview(Render|StrengthChange|DustChange|ReadyLookChange|ColdLookChange)' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== brimlux-cli on the same photo and look ($look, D1, strength 100), same run"
hyperfine -N -w 1 -r 5 "$root/build/cli/brimlux-cli render --filter $look --dust D1 --force --no-progress $photo -o $scratch/cli.jpg"
