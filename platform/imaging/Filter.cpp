// SPDX-License-Identifier: MIT
#include "Filter.h"

#include <functional>

#include "filters/Filters.h"

namespace brimlux::imaging {

std::shared_ptr<Filter> Filter::named(std::string_view name) {
    using Factory = std::function<std::shared_ptr<Filter>()>;
    static const std::map<std::string, Factory, std::less<>> factories = {
        {"CIColorCube", makeColorCubeFilter},
        {"CIColorMatrix", makeColorMatrixFilter},
        {"CISourceAtopCompositing", makeSourceAtopFilter},
        {"CILightenBlendMode", makeLightenFilter},
        {"CIUnsharpMask", makeUnsharpMaskFilter},
        {"CIVignette", makeVignetteFilter},
        {"CILanczosScaleTransform", makeLanczosScaleFilter},
    };
    auto it = factories.find(name);
    if (it == factories.end()) return nullptr;
    return it->second();
}

void Filter::setValue(std::string_view key, FilterValue value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    parameterChanged(key);
}

const FilterValue& Filter::value(std::string_view key) const {
    static const FilterValue none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

Image Filter::outputImage(const Image& input) const {
    auto bound = clone();
    bound->setValue(kInputImageKey, input);
    return bound->outputImage();
}

Image Filter::image(std::string_view key) const {
    if (auto* p = std::get_if<Image>(&value(key))) return *p;
    return {};
}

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
