// SPDX-License-Identifier: MIT
// The filter-strip thumbnails of FilterManager.
#include <vector>

#include "FilterManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Parallel.h"

namespace brimlux::engine {

using namespace imaging;

std::map<FilterType, Picture> FilterManager::makeThumbnails(const Image& image) const {
    std::map<FilterType, Picture> thumbnails;
    const IRect e = image.extent();
    if (e.empty()) return thumbnails;
    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, image);
    scale->setValue("inputScale", double(kThumbnailShortSide) / std::min(e.w, e.h));
    scale->setValue("inputAspectRatio", 1.0);
    const Image scaled = scale->outputImage();
    if (!scaled) return thumbnails;
    // Scale once: the 33 lookups read the same small bitmap.
    const BitmapPtr small = context_.createBitmap(scaled, scaled.extent());
    if (!small) return thumbnails;
    const Image s = Image::fromBitmap(small);
    // A thumbnail is a single tile, so its render keeps one core busy: the 33
    // run side by side instead.
    const auto& filters = allFilters();
    std::vector<BitmapPtr> bitmaps(filters.size());
    dispatch::parallelFor(int(filters.size()), [&](int i) {
        // The strip shows a filter without cube or thumbnail as empty.
        if (const auto cube = lutFilter(filters[size_t(i)]))
            bitmaps[size_t(i)] = context_.createBitmap(cube->outputImage(s), s.extent());
    });
    for (size_t i = 0; i < filters.size(); ++i)
        if (bitmaps[i]) thumbnails[filters[i]] = Picture(bitmaps[i], screenScale_, Orientation::up);
    return thumbnails;
}

void FilterManager::generateThumbnails(const Image& image) {
    auto self = shared_from_this();
    dispatch::globalQueue(dispatch::QoS::userInitiated).async([self, image] {
        auto thumbnails = self->makeThumbnails(image);
        dispatch::mainQueue().async([self, thumbnails = std::move(thumbnails)]() mutable {
            self->filterThumbnails_ = std::move(thumbnails);
            if (auto d = self->delegate.lock()) d->filterThumbnailsDidUpdate();
        });
    });
}

}  // namespace brimlux::engine
