#!/usr/bin/env bash
# Builds the fuzz targets once (clang, address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each from its seed corpus for
# FUZZ_SECONDS (default 25). A crash, sanitizer report or input that needs more
# than FUZZ_RSS_MB of memory fails the run and keeps the input that did it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-25}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMLUX_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# New inputs go to a scratch folder, so the corpora in the repository stay as written.
work="$(mktemp -d)"
failed=0
for target in jpeg png heic webp jxl tiff raw exif lookup_image look_file streamed_jpeg image_info orientation thumbnail_cache; do
  mkdir -p "$work/$target"
  log="$work/$target.log"
  if UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp" \
      "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb="${FUZZ_RSS_MB:-1024}" \
      -artifact_prefix="$work/$target-" -print_final_stats=1 "$work/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s, no fault"
  else
    echo "fuzz_$target FAILED; the input is in $work (last lines of its log follow)" >&2
    tail -n 60 "$log" >&2
    failed=1
  fi
done
exit "$failed"
