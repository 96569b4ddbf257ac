// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brimlux::engine {

/// The 33 filters, in declaration order. There is no L12.
enum class FilterType {
    L1,
    L2,
    L3,
    L4,
    L5,
    L6,
    L7,
    L8,
    L9,
    L10,
    L11,
    L13,
    L14,
    L15,
    L16,
    L17,
    L18,
    L19,
    L20,
    L21,
    L22,
    L23,
    L24,
    L25,
    L26,
    L27,
    L28,
    L29,
    L30,
    L31,
    L32,
    L33,
    L34,
};

enum class FilterCategory { lifestyle, city, nature, selfie };

/// The filters in catalog order: the order of the filter strip, the preload and
/// the thumbnails (not the declaration order).
const std::array<FilterType, 33>& allFilters();

/// The name the strip shows ("S7" for L5); unrelated to the case name.
std::string displayName(FilterType filter);
/// The case name ("L5"), which is also the lookup image's name.
std::string lutImageName(FilterType filter);
FilterCategory category(FilterType filter);
/// The localized category text ("Filter:Lifestyle", ...), looked up at each call.
std::string subtitle(FilterType filter);
/// The category's name in English, for tools ("Lifestyle", ...).
const char* categoryName(FilterCategory category);

/// The filter a person means by `name`: a display name ("S7"), or a case name
/// that is no display name ("L34"), or a case name written "case:L5".
std::optional<FilterType> filterNamed(std::string_view name);

}  // namespace brimlux::engine

template <>
struct std::hash<brimlux::engine::FilterType> {
    size_t operator()(brimlux::engine::FilterType f) const noexcept { return size_t(f); }
};
