// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/FilterType.h"
#include "engine/LookStore.h"

namespace brimlux::engine {

/// A look of the editor's strip: one of the built-in looks, or one of the
/// person's own, named by the copy the store keeps. A look removed and
/// added again under its name has the same path: whoever keeps things for a
/// person's look drops them when the look goes or comes.
class Look {
public:
    /// Every built-in look is a look: code written for the catalog keeps working.
    Look(FilterType builtIn = FilterType{}) : value_(builtIn) {}  // NOLINT(google-explicit-constructor)
    explicit Look(PersonalLook personal) : value_(std::move(personal)) {}

    std::optional<FilterType> builtIn() const {
        if (const auto* f = std::get_if<FilterType>(&value_)) return *f;
        return std::nullopt;
    }
    /// The person's look, or null for a built-in one.
    const PersonalLook* personal() const { return std::get_if<PersonalLook>(&value_); }

    bool operator==(const Look&) const = default;
    /// Built-in looks first, in declaration order; then the person's by name.
    std::strong_ordering operator<=>(const Look&) const = default;

private:
    std::variant<FilterType, PersonalLook> value_;
};

/// The 33 built-in looks in catalog order, as looks.
const std::vector<Look>& builtInLooks();

/// The name the strip shows: the catalog's display name, or the person's name.
std::string displayName(const Look& look);
/// The category the strip shows under the name, localized: the catalog's
/// category, or "Yours" for the person's own looks.
std::string subtitle(const Look& look);

}  // namespace brimlux::engine

template <>
struct std::hash<brimlux::engine::Look> {
    size_t operator()(const brimlux::engine::Look& look) const noexcept {
        if (const auto* personal = look.personal()) return std::hash<std::string>{}(personal->path);
        return size_t(*look.builtIn());
    }
};
