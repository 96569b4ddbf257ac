#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test through ctest.
# SANITIZE="thread address" adds sanitized builds, as CI runs them: the
# thread sanitizer on the dispatch, imaging (render and codec), engine, photo
# library and foundation tests, on a oneTBB built for it
# (scripts/build-tbb-thread.sh, kept in build-tbb-thread/); the address and
# undefined-behaviour sanitizers on every test. Tests are labelled by their
# folders under tests/.
# FUZZ_SECONDS=N then runs each fuzz target for N seconds (fuzz/run.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# BRIMLUX_WERROR=ON (as CI sets it) makes a warning in our code fail the build.
"$root/scripts/build.sh" ${BRIMLUX_WERROR:+-DBRIMLUX_WERROR="$BRIMLUX_WERROR"}
export XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
for sanitizer in ${SANITIZE:-}; do
  case "$sanitizer" in
    thread)
      tbb="$("$root/scripts/build-tbb-thread.sh" | tail -n 1)"
      options=(-DBRIMLUX_TSAN=ON -DBRIMLUX_TSAN_TBB="$tbb" -DBRIMLUX_CORE_ONLY=ON)
      labels=(-L "^(dispatch|imaging|engine|photos|foundation)$") ;;
    address)
      options=(-DBRIMLUX_ASAN=ON -DBRIMLUX_CORE_ONLY=OFF)
      labels=() ;;
    *) echo "unknown sanitizer '$sanitizer' (thread, address)" >&2; exit 2 ;;
  esac
  dir="$root/build-$sanitizer"
  BUILD_DIR="$dir" BUILD_TYPE=RelWithDebInfo "$root/scripts/build.sh" "${options[@]}" -DBRIMLUX_BENCHMARKS=OFF
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${labels[@]}"
done
if [ "${FUZZ_SECONDS:-0}" -gt 0 ]; then
  FUZZ_SECONDS="$FUZZ_SECONDS" "$root/fuzz/run.sh"
fi
