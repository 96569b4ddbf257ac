// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/assetgen/LookRecipe.h"

namespace brimlux::assetgen {

struct LookCatalogEntry {
    std::string_view name;  // lookup image name
    LookCategory category;
    std::string_view displayName;  // what the strip shows, "S7"
};

/// The 33 lookup images in the order the filter strip shows them, with the
/// category each look is designed for, read from the engine's catalogue.
/// A recipe's own `category` line must agree.
std::span<const LookCatalogEntry> lookCatalog();

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {

/// Loads a catalog look's recipe and checks it claims the catalog's category.
Result<LookRecipe> loadCatalogLook(const std::string& looksFolder, const LookCatalogEntry& entry);

}  // namespace brimlux::assetgen
