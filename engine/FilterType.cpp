// SPDX-License-Identifier: MIT
// The catalog's localized texts; the catalog itself is in FilterCatalog.cpp.
#include "engine/FilterType.h"

#include "engine/Look.h"
#include "platform/foundation/LocalizedString.h"

namespace brimlux::engine {

// Picks the localized category text shown for a look: a built-in one goes by its catalog category,
// while the person's own looks share one fixed text.
std::string subtitle(FilterType filter) {
    switch (category(filter)) {
        case FilterCategory::lifestyle:
            return foundation::localizedString("Filter:Lifestyle", "Collection View cell subtitle for Lifestyle");
        case FilterCategory::city: return foundation::localizedString("Filter:City", "Collection View cell subtitle for City");
        case FilterCategory::nature:
            return foundation::localizedString("Filter:Nature", "Collection View cell subtitle for Nature");
        // Selfie leaves the switch for the return below it, which also gives a value outside the
        // four categories a text, so the function returns on every path.
        case FilterCategory::selfie: break;
    }
    return foundation::localizedString("Filter:Selfie", "Collection View cell subtitle for Selfie");
}

std::string subtitle(const Look& look) {
    if (const auto builtIn = look.builtIn()) return subtitle(*builtIn);
    return foundation::localizedString("Filter:Yours", "Collection View cell subtitle for the person's own looks");
}

}  // namespace brimlux::engine
