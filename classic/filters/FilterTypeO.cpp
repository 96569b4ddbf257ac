// SPDX-License-Identifier: MIT
#include "classic/filters/FilterTypeO.h"

namespace brimlux::classic {

// Converts the classic looks to their text names and back. The switch in nameOf is the single
// table of names, and filterTypeONamed searches it by asking for the name of each entry in
// kAllFilterTypeO. A new look therefore needs both a case here and an entry in that array before
// it can be found by name.
std::string_view nameOf(FilterTypeO filter) {
    switch (filter) {
        case FilterTypeO::instantChrome: return "instantChrome";
        case FilterTypeO::huePurpleAdjust: return "huePurpleAdjust";
        case FilterTypeO::huePurpleChrome: return "huePurpleChrome";
        case FilterTypeO::hueGreenSepia: return "hueGreenSepia";
        case FilterTypeO::sharpenLuminanceFade: return "sharpenLuminanceFade";
        case FilterTypeO::transferFade: return "transferFade";
        case FilterTypeO::unsharpMaskMono: return "unsharpMaskMono";
        case FilterTypeO::unsharpMaskMonochrome: return "unsharpMaskMonochrome";
        case FilterTypeO::gammaExposureColorControls: return "gammaExposureColorControls";
        case FilterTypeO::chromeFadeUnsharpMaskColorControls: return "chromeFadeUnsharpMaskColorControls";
        case FilterTypeO::sepiaColorControlsMatrix: return "sepiaColorControlsMatrix";
        case FilterTypeO::cubeFilter: return "cubeFilter";
        case FilterTypeO::cubeFilter1: return "cubeFilter1";
        case FilterTypeO::cubeFilter2: return "cubeFilter2";
        case FilterTypeO::cubeFilter3: return "cubeFilter3";
        case FilterTypeO::cubeFilter4: return "cubeFilter4";
        case FilterTypeO::cubeFilter5: return "cubeFilter5";
        case FilterTypeO::cubeFilter6: return "cubeFilter6";
        case FilterTypeO::cubeFilter7: return "cubeFilter7";
        case FilterTypeO::filter1: return "filter1";
        case FilterTypeO::filter2: return "filter2";
        case FilterTypeO::filter3: return "filter3";
        case FilterTypeO::filter4: return "filter4";
        case FilterTypeO::filter5: return "filter5";
        case FilterTypeO::filter6: return "filter6";
        case FilterTypeO::filter7: return "filter7";
        case FilterTypeO::filter8: return "filter8";
        case FilterTypeO::filter9: return "filter9";
        case FilterTypeO::filter10: return "filter10";
        case FilterTypeO::filter11: return "filter11";
    }
    // Reached only by a value cast from outside the enumerators. Without a default label,
    // compilers can warn when a new case is left out.
    return {};
}

std::optional<FilterTypeO> filterTypeONamed(std::string_view name) {
    // Whole names are compared, case included: "filter1" does not stop at "filter11", and
    // "Filter1" finds nothing.
    for (FilterTypeO f : kAllFilterTypeO)
        if (nameOf(f) == name) return f;
    return std::nullopt;
}

}  // namespace brimlux::classic
