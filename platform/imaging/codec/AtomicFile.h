// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../Result.h"

namespace brimlux::imaging {

enum class ExistingFile { keep, replace };

/// Writes `bytes` to `path` so that the file either appears whole or not at all:
/// a temporary file in the same folder, fsync, then rename (and fsync of the folder).
/// With ExistingFile::keep an existing file at `path` is never replaced and the call
/// fails naming it. On any failure no temporary file is left behind. The file is
/// created with mode 0644 less the process umask.
Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                           ExistingFile existing = ExistingFile::keep);

/// Reads a whole file, with an error naming it (also when it exceeds `maxBytes`).
Result<std::string> readWholeFile(const std::string& path, size_t maxBytes = size_t(1) << 30);

}  // namespace brimlux::imaging
