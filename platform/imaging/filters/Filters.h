// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace brimlux::imaging {

class Filter;

// Factories of the named filters; Filter::named() is the way in.
std::shared_ptr<Filter> makeColorCubeFilter();
std::shared_ptr<Filter> makeColorMatrixFilter();
std::shared_ptr<Filter> makeColorClampFilter();
std::shared_ptr<Filter> makeSourceAtopFilter();
std::shared_ptr<Filter> makeLightenFilter();
std::shared_ptr<Filter> makeUnsharpMaskFilter();
std::shared_ptr<Filter> makeVignetteFilter();
std::shared_ptr<Filter> makeLanczosScaleFilter();
/// A photo effect: the colour cube of the strip asset `stripName`.
std::shared_ptr<Filter> makePhotoEffectFilter(const char* name, const char* stripName);
std::shared_ptr<Filter> makeHueAdjustFilter();
std::shared_ptr<Filter> makeSepiaToneFilter();
std::shared_ptr<Filter> makeVibranceFilter();
std::shared_ptr<Filter> makeSharpenLuminanceFilter();
std::shared_ptr<Filter> makeGammaAdjustFilter();
std::shared_ptr<Filter> makeExposureAdjustFilter();
std::shared_ptr<Filter> makeColorControlsFilter();
std::shared_ptr<Filter> makeColorMonochromeFilter();

}  // namespace brimlux::imaging
