#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs Brimlux. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/cli/brimlux-cli" "${@:---help}"
