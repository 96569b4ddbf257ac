#!/usr/bin/env bash
# Writes a picture of every screen of the application to a folder (default
# build/screenshots): permission request, grid, settings panel, settings
# screen, Settings page, and the screens off the main path (the classic
# start screen, its picker and browser, the two developer screens). The library is a folder of real photographs (the
# desktop wallpapers package); settings, index and thumbnails are kept in a
# scratch folder, so the user's own are never touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
"$root/scripts/install-deps.sh" --photos
"$root/scripts/build.sh"
library="$root/build/screenshot-library"
if [ ! -d "$library" ]; then
  mkdir -p "$library"
  # One picture of each wallpaper, the largest it ships.
  for dir in /usr/share/wallpapers/*/contents/images; do
    best="$(ls -S "$dir" | head -1)"
    cp "$dir/$best" "$library/$(basename "$(dirname "$(dirname "$dir")")")-${best}"
  done
fi
# The tour exports a photo: each run starts from the wallpapers alone.
rm -rf "$library/Brimlux"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime"; chmod 700 "$scratch/runtime"
mkdir -p "$out"
BRIMLUX_SETTINGS="$scratch/brimlux.conf" BRIMLUX_DATA_DIR="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
  "$root/build/shell/brimlux" --library "$library" --developer --screenshots "$out"
