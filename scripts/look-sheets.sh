#!/usr/bin/env bash
# Contact sheets of the 33 looks, before and after: each look on real
# photographs (Debian's desktop wallpapers) and on the skin-tone chart.
# "Before" is another revision's lookup images (main by default), taken with
# git show so the work tree is left alone.
#
#   scripts/look-sheets.sh [OUT_DIR] [BEFORE_REV]
#
# Needs build/tools/assetgen/brimlux-assetgen and plasma-workspace-wallpapers.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/look-sheets}
before=${2:-main}
tile=${TILE:-240}
gen=build/tools/assetgen/brimlux-assetgen
wallpapers=/usr/share/wallpapers
[ -x "$gen" ] || { echo "build brimlux-assetgen first" >&2; exit 1; }
[ -d "$wallpapers" ] || { echo "install plasma-workspace-wallpapers first" >&2; exit 1; }

mkdir -p "$out/before/luts" "$out/before/looks"
for png in assets/luts/*.png; do
  name=$(basename "$png")
  git show "$before:assets/luts/$name" >"$out/before/luts/$name"
done
for look in assets/looks/*.look; do
  name=$(basename "$look")
  git show "$before:assets/looks/$name" >"$out/before/looks/$name"
done

"$gen" chart --out "$out/chart.png" >/dev/null
photos=(
  "$out/chart.png"
  "$wallpapers/FallenLeaf/contents/images/800x600.jpg"
  "$wallpapers/OneStandsOut/contents/images/800x600.jpg"
  "$wallpapers/Kite/contents/images/800x600.jpg"
  "$wallpapers/EveningGlow/contents/images/800x600.jpg"
  "$wallpapers/DarkestHour/contents/images/800x600.jpg"
  "$wallpapers/Grey/contents/images/800x600.jpg"
  "$wallpapers/ColorfulCups/contents/images/2560x1600.jpg"
  "$wallpapers/ColdRipple/contents/images/800x600.jpg"
  "$wallpapers/Path/contents/images/800x600.jpg"
)
for photo in "${photos[@]}"; do
  scene=$(basename "$(dirname "$(dirname "$(dirname "$photo")")")")
  [ "$photo" = "$out/chart.png" ] && scene=chart
  "$gen" preview --photo "$photo" --tile "$tile" --luts "$out/before/luts" --looks "$out/before/looks" \
    --out "$out/$scene-before.png" >/dev/null
  "$gen" preview --photo "$photo" --tile "$tile" --luts assets/luts --looks assets/looks \
    --out "$out/$scene-after.png" >/dev/null
  echo "$out/$scene-before.png $out/$scene-after.png"
done
