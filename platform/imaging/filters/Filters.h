// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace brimlux::imaging {

class Filter;

// Factories of the named filters; Filter::named() is the way in.
std::shared_ptr<Filter> makeColorCubeFilter();
std::shared_ptr<Filter> makeColorMatrixFilter();
std::shared_ptr<Filter> makeSourceAtopFilter();
std::shared_ptr<Filter> makeLightenFilter();
std::shared_ptr<Filter> makeUnsharpMaskFilter();
std::shared_ptr<Filter> makeVignetteFilter();
std::shared_ptr<Filter> makeLanczosScaleFilter();

}  // namespace brimlux::imaging
