#!/usr/bin/env bash
# Times the application as a user meets it, on a generated library of 10,000
# JPEGs (made once into build/bench-data/photos): start-up to the first grid
# frame with thumbnails, the main thread's stalls while scrolling the whole
# grid, peak memory. Three runs with an empty thumbnail cache, three with a
# warm one; the index is built by a first run that is not counted.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cache="$root/build/bench-data/photos"
mkdir -p "$cache"
[ -d "$cache/library-10000" ] || "$root/build/tests/photos/brimlux_photos_bench" "$cache" 10000
. "$root/scripts/app-sandbox.sh"
run() { run_app --library "$cache/library-10000" --benchmark; }
echo "== indexing run (not counted)"; run
for i in 1 2 3; do echo "== empty thumbnail cache, indexed library"; rm -rf "$scratch/cache"; run; done
for i in 1 2 3; do echo "== warm thumbnail cache"; run; done
