// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brimlux::classic {

/// The 30 classic looks, in the order the classic browser shows them. The case
/// names describe the chains only loosely; Filters' recipes are what counts.
enum class FilterTypeO {
    instantChrome,
    huePurpleAdjust,
    huePurpleChrome,
    hueGreenSepia,
    sharpenLuminanceFade,
    transferFade,
    unsharpMaskMono,
    unsharpMaskMonochrome,
    gammaExposureColorControls,
    chromeFadeUnsharpMaskColorControls,
    sepiaColorControlsMatrix,
    cubeFilter,
    cubeFilter1,
    cubeFilter2,
    cubeFilter3,
    cubeFilter4,
    cubeFilter5,
    cubeFilter6,
    cubeFilter7,
    filter1,
    filter2,
    filter3,
    filter4,
    filter5,
    filter6,
    filter7,
    filter8,
    filter9,
    filter10,
    filter11,
};

/// Every case in declaration order (the browser's order).
inline constexpr std::array<FilterTypeO, 30> kAllFilterTypeO = {
    FilterTypeO::instantChrome,
    FilterTypeO::huePurpleAdjust,
    FilterTypeO::huePurpleChrome,
    FilterTypeO::hueGreenSepia,
    FilterTypeO::sharpenLuminanceFade,
    FilterTypeO::transferFade,
    FilterTypeO::unsharpMaskMono,
    FilterTypeO::unsharpMaskMonochrome,
    FilterTypeO::gammaExposureColorControls,
    FilterTypeO::chromeFadeUnsharpMaskColorControls,
    FilterTypeO::sepiaColorControlsMatrix,
    FilterTypeO::cubeFilter,
    FilterTypeO::cubeFilter1,
    FilterTypeO::cubeFilter2,
    FilterTypeO::cubeFilter3,
    FilterTypeO::cubeFilter4,
    FilterTypeO::cubeFilter5,
    FilterTypeO::cubeFilter6,
    FilterTypeO::cubeFilter7,
    FilterTypeO::filter1,
    FilterTypeO::filter2,
    FilterTypeO::filter3,
    FilterTypeO::filter4,
    FilterTypeO::filter5,
    FilterTypeO::filter6,
    FilterTypeO::filter7,
    FilterTypeO::filter8,
    FilterTypeO::filter9,
    FilterTypeO::filter10,
    FilterTypeO::filter11,
};

/// The case's own name ("instantChrome", ..., "filter11"); what the CLI and
/// the developer screens print and accept.
std::string_view nameOf(FilterTypeO filter);
/// The case of that name, or nothing.
std::optional<FilterTypeO> filterTypeONamed(std::string_view name);

}  // namespace brimlux::classic
