// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/LookStore.h"
#include "platform/imaging/LookTable.h"

namespace brimlux::engine {

/// Largest look file read: a 128³ `.cube` table written with long numbers, or
/// a Hald image of level 16 with room to spare.
inline constexpr size_t kMaxLookFileBytes = size_t(160) << 20;

/// A person's look from a file's bytes, whatever its name: a PNG is a Hald
/// image or one of our 512 × 512 lookup images, anything else `.cube` text.
/// A 512 × 512 PNG fits both image layouts (a Hald image of level 8 is that
/// size too), so it is read in the one where neighbouring entries differ less:
/// a look is smooth, and the wrong layout scatters its entries. Errors name `name`.
Result<imaging::LookTable> readLook(std::span<const uint8_t> bytes, const std::string& name);
Result<imaging::LookTable> readLookFile(const std::string& path);

/// Reads `file`, refusing it as readLook does, and keeps a copy of its bytes
/// in the store (written atomically; the file itself is only read) under
/// `name`, or the file's base name. An existing look of that name is never
/// replaced.
Result<PersonalLook> addLook(const LookStore& store, const std::string& file, std::optional<std::string> name = {});

}  // namespace brimlux::engine
