#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C++ of the tree is laid out as .clang-format says; a file that is not
# is named with the lines to change (fix: clang-format -i FILE, or
# tools/include-spelling.py for the whole tree). Exits 77 (skipped) without
# clang-format.
# usage: format.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
source="$1" clang_format="${2:-}"
[ -n "$clang_format" ] && command -v "$clang_format" >/dev/null || { echo "clang-format is not installed"; exit 77; }
cd "$source"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 "$clang_format" --dry-run -Werror
fi
