#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package and has lintian, Debian's own package checker, find
# no error and no warning in it. Exits 77 (skipped) without lintian.
# usage: lintian.sh BUILD_DIR
set -euo pipefail
build="$1"
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb="$(ls "$scratch"/out/brimlux_*.deb)"
# Every tag shown, so a failure says all that is wrong at once.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
