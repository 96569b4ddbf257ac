// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookCatalog.h"

#include <vector>

#include "engine/FilterType.h"

namespace brimlux::assetgen {
namespace {

// Turns the engine's list of filters into the generator's catalogue of looks, and checks look
// recipes against it as they are loaded. The catalogue is built once, on first use, from two lists
// of names that follow the engine's order. A category outside the four cases counts as selfie.
LookCategory lookCategory(engine::FilterCategory category) {
    switch (category) {
        case engine::FilterCategory::lifestyle: return LookCategory::lifestyle;
        case engine::FilterCategory::city: return LookCategory::city;
        case engine::FilterCategory::nature: return LookCategory::nature;
        case engine::FilterCategory::selfie: return LookCategory::selfie;
    }
    return LookCategory::selfie;
}

// The engine's catalogue is the one list of looks; the generator only reads it,
// so a look can never be made for a name or category the application lacks.
const std::vector<std::string>& lookNames() {
    // Built on the first call and kept, so references to these strings stay valid while the
    // program runs.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const engine::FilterType filter : engine::allFilters()) all.push_back(engine::lutImageName(filter));
        return all;
    }();
    return names;
}

// Walks the filters in the same order as lookNames, so one index means the same look in both
// lists.
const std::vector<std::string>& shownNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const engine::FilterType filter : engine::allFilters()) all.push_back(engine::displayName(filter));
        return all;
    }();
    return names;
}

}  // namespace

std::span<const LookCatalogEntry> lookCatalog() {
    static const std::vector<LookCatalogEntry> entries = [] {
        std::vector<LookCatalogEntry> all;
        const auto& filters = engine::allFilters();
        // The index ties the three sources together; a list that skipped or sorted filters would
        // pair names with the wrong category.
        for (size_t i = 0; i < filters.size(); ++i)
            all.push_back({lookNames()[i], lookCategory(engine::category(filters[i])), shownNames()[i]});
        return all;
    }();
    return entries;
}

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {

// A failed load is passed on unchanged. A recipe that loads but names another category than the
// catalogue becomes a failure that gives the file and both categories.
Result<LookRecipe> loadCatalogLook(const std::string& looksFolder, const LookCatalogEntry& entry) {
    auto recipe = loadLookRecipe(looksFolder, std::string(entry.name));
    if (!recipe) return recipe;
    if (recipe->category != entry.category)
        return Result<LookRecipe>::failure(looksFolder + "/" + std::string(entry.name) + ".look: category " +
                                           std::string(categoryName(recipe->category)) + ", but " + std::string(entry.name) +
                                           " is a " + std::string(categoryName(entry.category)) + " look");
    return recipe;
}

}  // namespace brimlux::assetgen
