// SPDX-License-Identifier: MIT
#include "platform/imaging/Filter.h"

#include <algorithm>
#include <functional>

#include "platform/imaging/filters/Filters.h"

namespace brimlux::imaging {

// Creates filters by name, stores their parameters and runs one over an image with failures
// reported as a Result. A factory makes the filter, and the keys that hold values at that moment
// are recorded as its known keys. applyingFilter checks each parameter key against that record
// before setting it, binds the image last and turns an empty output into an error. The typed
// getters read the stored variant and fall back when a key is absent or holds another type.
std::shared_ptr<Filter> Filter::named(std::string_view name) {
    using Factory = std::function<std::shared_ptr<Filter>()>;
    // Built on the first call and only read afterwards. The transparent comparator lets find()
    // take the string_view without making a std::string.
    static const std::map<std::string, Factory, std::less<>> factories = {
        {"CIColorCube", makeColorCubeFilter},
        {"CIColorMatrix", makeColorMatrixFilter},
        {"CIColorClamp", makeColorClampFilter},
        {"CISourceAtopCompositing", makeSourceAtopFilter},
        {"CILightenBlendMode", makeLightenFilter},
        {"CIUnsharpMask", makeUnsharpMaskFilter},
        {"CIVignette", makeVignetteFilter},
        {"CILanczosScaleTransform", makeLanczosScaleFilter},
        {"CIPhotoEffectChrome", [] { return makePhotoEffectFilter("CIPhotoEffectChrome", "effect-chrome"); }},
        {"CIPhotoEffectInstant", [] { return makePhotoEffectFilter("CIPhotoEffectInstant", "effect-instant"); }},
        {"CIPhotoEffectFade", [] { return makePhotoEffectFilter("CIPhotoEffectFade", "effect-fade"); }},
        {"CIPhotoEffectTransfer", [] { return makePhotoEffectFilter("CIPhotoEffectTransfer", "effect-transfer"); }},
        {"CIPhotoEffectMono", [] { return makePhotoEffectFilter("CIPhotoEffectMono", "effect-mono"); }},
        {"CIHueAdjust", makeHueAdjustFilter},
        {"CISepiaTone", makeSepiaToneFilter},
        {"CIVibrance", makeVibranceFilter},
        {"CISharpenLuminance", makeSharpenLuminanceFilter},
        {"CIGammaAdjust", makeGammaAdjustFilter},
        {"CIExposureAdjust", makeExposureAdjustFilter},
        {"CIColorControls", makeColorControlsFilter},
        {"CIColorMonochrome", makeColorMonochromeFilter},
    };
    auto it = factories.find(name);
    if (it == factories.end()) return nullptr;
    auto filter = it->second();
    // Must run before the caller can set anything, because every key with a value at this point
    // becomes a known key.
    filter->keepDefaultsAsKeys();
    return filter;
}

void Filter::keepDefaultsAsKeys() {
    keys_.clear();
    for (const auto& [key, value] : values_) keys_.push_back(key);
}

// The input image is tested apart from the recorded keys, so it is accepted even when the filter
// gives it no default.
bool Filter::knowsKey(std::string_view key) const {
    if (key == kInputImageKey) return true;
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

Result<Image> applyingFilter(const Image& image, std::string_view name, const FilterParameters& parameters) {
    const std::string filterName(name);
    auto filter = Filter::named(name);
    if (!filter) return Result<Image>::failure("no filter named \"" + filterName + "\"");
    for (const auto& [key, value] : parameters) {
        if (!filter->knowsKey(key))
            return Result<Image>::failure("filter \"" + filterName + "\" has no parameter \"" + key + "\"");
        filter->setValue(key, value);
    }
    // Set after the loop, so an "inputImage" entry among the parameters is replaced by the image
    // argument.
    filter->setValue(kInputImageKey, image);
    Image output = filter->outputImage();
    if (!output) {
        const std::string why = filter->failureReason();
        return Result<Image>::failure("filter \"" + filterName + "\" made no image" + (why.empty() ? "" : ": " + why));
    }
    return output;
}

void Filter::setValue(std::string_view key, FilterValue value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    // Runs after the value is stored, so an override that reads the key sees the new value. It
    // runs even if the value did not change.
    parameterChanged(key);
}

// An absent key gives a reference to one shared empty variant, which matches none of the types the
// getters ask for.
const FilterValue& Filter::value(std::string_view key) const {
    static const FilterValue none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

// The input is set on a clone, so this filter's own values stay as they are and parameterChanged
// runs on the copy.
Image Filter::outputImage(const Image& input) const {
    auto bound = clone();
    bound->setValue(kInputImageKey, input);
    return bound->outputImage();
}

Image Filter::image(std::string_view key) const {
    if (auto* p = std::get_if<Image>(&value(key))) return *p;
    return {};
}

// Only a stored double counts; a vector or an image under the key gives the fallback and is not
// converted.
double Filter::number(std::string_view key, double fallback) const {
    if (auto* p = std::get_if<double>(&value(key))) return *p;
    return fallback;
}

Vector Filter::vector(std::string_view key, Vector fallback) const {
    if (auto* p = std::get_if<Vector>(&value(key))) return *p;
    return fallback;
}

Data Filter::data(std::string_view key) const {
    if (auto* p = std::get_if<Data>(&value(key))) return *p;
    return nullptr;
}

}  // namespace brimlux::imaging
