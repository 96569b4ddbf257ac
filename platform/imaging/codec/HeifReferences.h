// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/Result.h"

namespace brimlux::imaging::codec {

/// Every picture a HEIF file derives from others (a grid's tiles, an
/// identity or overlay's sources) names items that are pictures. libheif
/// 1.15 aborts the whole process, by an assertion, on a derived picture
/// whose source is an item of another kind. A file whose boxes cannot be
/// walked passes: libheif refuses those itself.
Status checkHeifDerivations(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace brimlux::imaging::codec
