// SPDX-License-Identifier: MIT
#include "LookCatalog.h"

namespace brimlux::assetgen {
namespace {

using enum LookCategory;

constexpr LookCatalogEntry kCatalog[] = {
    {"L1", lifestyle}, {"L2", city},      {"L3", selfie},    {"L4", selfie},    {"L5", nature},
    {"L6", selfie},    {"L7", lifestyle}, {"L8", lifestyle}, {"L9", nature},    {"L10", lifestyle},
    {"L11", nature},   {"L13", city},     {"L31", nature},   {"L32", nature},   {"L33", city},
    {"L34", lifestyle}, {"L14", selfie},  {"L16", selfie},   {"L15", selfie},   {"L17", city},
    {"L18", selfie},   {"L19", city},     {"L20", city},     {"L21", selfie},   {"L22", selfie},
    {"L23", nature},   {"L24", lifestyle}, {"L25", city},    {"L26", selfie},   {"L27", selfie},
    {"L28", lifestyle}, {"L29", lifestyle}, {"L30", selfie},
};

}  // namespace

std::span<const LookCatalogEntry> lookCatalog() { return kCatalog; }

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {

Result<LookRecipe> loadCatalogLook(const std::string& looksFolder, const LookCatalogEntry& entry) {
    auto recipe = loadLookRecipe(looksFolder, std::string(entry.name));
    if (!recipe) return recipe;
    if (recipe->category != entry.category)
        return Result<LookRecipe>::failure(looksFolder + "/" + std::string(entry.name) + ".look: category " +
                                           std::string(categoryName(recipe->category)) + ", but " +
                                           std::string(entry.name) + " is a " +
                                           std::string(categoryName(entry.category)) + " look");
    return recipe;
}

}  // namespace brimlux::assetgen
