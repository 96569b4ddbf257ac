#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Spells every include of the project's own files one way: from the top of
the source tree ("platform/imaging/Bitmap.h", never "Bitmap.h", "../Bitmap.h"
or "codec/ImageFile.h"), as each library's include root (cmake/IncludeRoots.cmake)
serves it. Then formats the tree with clang-format, which sorts the includes
so spelled.

  tools/include-spelling.py            rewrite the includes, then clang-format -i
  tools/include-spelling.py --check    list includes not so spelled; exit 1 if any

An include is resolved as the compiler resolves it (the including file's
folder first, then the folders libraries used to put on the include path);
one that names no file of the tree (generated headers: ui_*.h, *.moc,
BuildInfo.h) is left as it is. Headers that moved are renamed on the way, so
the script can be run again after merging a branch that still names them.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders other than the including file's own that quoted includes were
# looked up in (each library's private include directories).
SEARCH = ["", "platform/imaging", "platform/imaging/kernels", "platform/imaging/render", "tools/assetgen"]

# Headers that moved: old spelling from the top of the tree -> new one.
MOVED = {
    "shell/Colors.h": "platform/ui/Colors.h",
    "shell/HapticEngine.h": "platform/ui/HapticEngine.h",
}

SOURCE_ENDINGS = (".cpp", ".h", ".c", ".cc", ".hpp")
INCLUDE = re.compile(r'^(\s*#\s*include\s+")([^"]+)(".*)$')
# Highway's per-target file, looked up on the include path only.
TARGET_INCLUDE = re.compile(r'^(\s*#\s*define\s+HWY_TARGET_INCLUDE\s+")([^"]+)(".*)$')


def tracked_sources():
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
                            check=True, capture_output=True).stdout.decode().split("\0")
    return sorted(p for p in listed if p.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(ROOT, p)))


def inside_tree(path):
    real = os.path.realpath(path)
    return real.startswith(ROOT + os.sep) and os.path.isfile(real)


def rooted(spelling, includer, with_own_folder=True):
    """The spelling from the top of the tree of the file `spelling` names from
    `includer`, or None when it names no file of the tree."""
    if spelling in MOVED:
        return MOVED[spelling]
    folders = ([os.path.dirname(includer)] if with_own_folder else []) + SEARCH
    for folder in folders:
        candidate = os.path.normpath(os.path.join(ROOT, folder, spelling))
        if inside_tree(candidate):
            relative = os.path.relpath(candidate, ROOT).replace(os.sep, "/")
            return MOVED.get(relative, relative)
    return None


def respell(path):
    """The file's lines with its includes spelled from the top, and the
    (old, new) pairs changed."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    changes = []
    for i, line in enumerate(lines):
        for pattern, own_folder in ((INCLUDE, True), (TARGET_INCLUDE, False)):
            m = pattern.match(line)
            if not m:
                continue
            new = rooted(m.group(2), path, own_folder)
            if new and new != m.group(2):
                changes.append((i + 1, m.group(2), new))
                lines[i] = m.group(1) + new + m.group(3)
    return "\n".join(lines), changes


def main(argv):
    check = "--check" in argv
    sources = tracked_sources()
    unspelled = 0
    for path in sources:
        text, changes = respell(path)
        if not changes:
            continue
        unspelled += len(changes)
        if check:
            for line, old, new in changes:
                print(f'{path}:{line}: "{old}" is spelled "{new}" from the top of the tree')
        else:
            with open(os.path.join(ROOT, path), "w", encoding="utf-8") as f:
                f.write(text)
    if check:
        return 1 if unspelled else 0
    print(f"{unspelled} includes respelled")
    formatted = [p for p in sources if not p.endswith(".c")]
    subprocess.run(["clang-format", "-i", "--style=file"] + formatted, cwd=ROOT, check=True)
    print(f"{len(formatted)} files formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
