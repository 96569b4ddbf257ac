// SPDX-License-Identifier: MIT
// The catalog's localized texts; the catalog itself is in FilterCatalog.cpp.
#include "FilterType.h"

#include "platform/foundation/LocalizedString.h"

namespace brimlux::engine {

std::string subtitle(FilterType filter) {
    switch (category(filter)) {
        case FilterCategory::lifestyle:
            return foundation::localizedString("Filter:Lifestyle", "Collection View cell subtitle for Lifestyle");
        case FilterCategory::city: return foundation::localizedString("Filter:City", "Collection View cell subtitle for City");
        case FilterCategory::nature:
            return foundation::localizedString("Filter:Nature", "Collection View cell subtitle for Nature");
        case FilterCategory::selfie: break;
    }
    return foundation::localizedString("Filter:Selfie", "Collection View cell subtitle for Selfie");
}

}  // namespace brimlux::engine
