#!/usr/bin/env bash
# Times the editor in the real application (offscreen) on a 12 MP photograph
# standing first in a library of 10,000 photos: click to editor, strip
# thumbnails, look changes against the engine's own preview render, the
# strength slider dragged end to end, an export against brimlux-cli rendering
# the same photo and look in the same run, and memory after ten openings.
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
for i in 1 2 3; do
  echo "== editor, run $i"
  run | tee "$scratch/run.txt"
  look=$(sed -n 's/.*(look \([^,]*\),.*/\1/p' "$scratch/run.txt")
  rm -rf "$library/Brimlux"
done
echo "== brimlux-cli on the same photo and look ($look, D1, strength 100), same run"
hyperfine -N -w 1 -r 5 "$root/build/cli/brimlux-cli render --filter $look --dust D1 --force --no-progress $photo -o $scratch/cli.jpg"
