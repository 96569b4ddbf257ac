// SPDX-License-Identifier: MIT
#include "engine/Look.h"

namespace brimlux::engine {

// Builds the shared list of built-in looks once, on first use, and names looks, dereferencing
// builtIn() only when personal() is null.
const std::vector<Look>& builtInLooks() {
    static const std::vector<Look> looks(allFilters().begin(), allFilters().end());
    return looks;
}

std::string displayName(const Look& look) {
    if (const auto* personal = look.personal()) return personal->name;
    return displayName(*look.builtIn());
}

}  // namespace brimlux::engine
