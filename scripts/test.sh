#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test through ctest.
# SANITIZE=thread adds a thread-sanitized build of the engine tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
if [ "${SANITIZE:-}" = thread ]; then
  BUILD_DIR="$root/build-tsan" BUILD_TYPE=RelWithDebInfo "$root/scripts/build.sh" -DBRIMLUX_TSAN=ON -DBRIMLUX_ONLY_ENGINE_TESTS=ON
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$root/build-tsan" --output-on-failure -L engine
fi
