// SPDX-License-Identifier: MIT
// The catalog itself, without its localized texts (FilterType.cpp), so a tool
// that only lists filters never loads the string tables.
#include "engine/FilterType.h"

namespace brimlux::engine {
namespace {

// Holds one fixed table of filters that every function here reads, by index, by filter or by name.
// Each row carries two names that often differ: one is shown, the other names the lookup image.
// Row order is the order in which filters are listed.
struct Entry {
    FilterType filter;
    const char* caseName;
    const char* displayName;
    FilterCategory category;
};

using C = FilterCategory;
using F = FilterType;

// Catalog order.
constexpr Entry kCatalog[33] = {
    {F::L1, "L1", "L1", C::lifestyle},    {F::L2, "L2", "L2", C::city},        {F::L3, "L3", "L3", C::selfie},
    {F::L4, "L4", "L4", C::selfie},       {F::L5, "L5", "S7", C::nature},      {F::L6, "L6", "L5", C::selfie},
    {F::L7, "L7", "L6", C::lifestyle},    {F::L8, "L8", "L7", C::lifestyle},   {F::L9, "L9", "L8", C::nature},
    {F::L10, "L10", "L9", C::lifestyle},  {F::L11, "L11", "L10", C::nature},   {F::L13, "L13", "L11", C::city},
    {F::L31, "L31", "L12", C::nature},    {F::L32, "L32", "L13", C::nature},   {F::L33, "L33", "L14", C::city},
    {F::L34, "L34", "L15", C::lifestyle}, {F::L14, "L14", "S1", C::selfie},    {F::L16, "L16", "S3", C::selfie},
    {F::L15, "L15", "S2", C::selfie},     {F::L17, "L17", "S4", C::city},      {F::L18, "L18", "S5", C::selfie},
    {F::L19, "L19", "R7", C::city},       {F::L20, "L20", "R8", C::city},      {F::L21, "L21", "S6", C::selfie},
    {F::L22, "L22", "R1", C::selfie},     {F::L23, "L23", "R2", C::nature},    {F::L24, "L24", "R3", C::lifestyle},
    {F::L25, "L25", "R4", C::city},       {F::L26, "L26", "S8", C::selfie},    {F::L27, "L27", "S9", C::selfie},
    {F::L28, "L28", "R5", C::lifestyle},  {F::L29, "L29", "R6", C::lifestyle}, {F::L30, "L30", "R9", C::selfie},
};

// A linear search that returns a reference into the constant table, so it stays valid for the
// whole run.
const Entry& entry(FilterType f) {
    for (const Entry& e : kCatalog)
        if (e.filter == f) return e;
    return kCatalog[0];  // unreachable: every case is in the catalog
}

}  // namespace

const std::array<FilterType, 33>& allFilters() {
    static const std::array<FilterType, 33> filters = [] {
        std::array<FilterType, 33> a{};
        // The count 33 is also written in the table and the return type; a table with fewer rows
        // would still compile, leaving entries with null names.
        for (size_t i = 0; i < 33; ++i) a[i] = kCatalog[i].filter;
        return a;
    }();
    return filters;
}

std::string displayName(FilterType filter) { return entry(filter).displayName; }
// Uses the case name, not the shown one: the filter shown as "S7" has the image name "L5".
std::string lutImageName(FilterType filter) { return entry(filter).caseName; }
FilterCategory category(FilterType filter) { return entry(filter).category; }

const char* categoryName(FilterCategory c) {
    switch (c) {
        case C::lifestyle: return "Lifestyle";
        case C::city: return "City";
        case C::nature: return "Nature";
        case C::selfie: break;
    }
    return "Selfie";
}

std::optional<FilterType> filterNamed(std::string_view name) {
    const bool explicitCase = name.substr(0, 5) == "case:";
    if (explicitCase) name.remove_prefix(5);
    // Shown names win over case names: "L5" finds F::L6, while "case:L5" skips this loop and finds
    // F::L5.
    if (!explicitCase)
        for (const Entry& e : kCatalog)
            if (name == e.displayName) return e.filter;
    // Reached without the prefix only when no shown name matches, as with "L16", which finds
    // F::L16. "case:L12" matches no row and gives nothing.
    for (const Entry& e : kCatalog)
        if (name == e.caseName) return e.filter;
    return std::nullopt;
}

}  // namespace brimlux::engine
