#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs the Brimlux application. Arguments
# go to it (brimlux --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/shell/brimlux" "$@"
