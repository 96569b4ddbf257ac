// SPDX-License-Identifier: MIT
// The filter-strip thumbnails of FilterManager.
#include <vector>

#include "engine/FilterManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Parallel.h"

namespace brimlux::engine {

using namespace imaging;

std::map<Look, Picture> FilterManager::makeThumbnails(const Image& image, const std::vector<Look>& looks) const {
    std::map<Look, Picture> thumbnails;
    const IRect e = image.extent();
    if (e.empty()) return thumbnails;
    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, image);
    scale->setValue("inputScale", double(kThumbnailShortSide) / std::min(e.w, e.h));
    scale->setValue("inputAspectRatio", 1.0);
    const Image scaled = scale->outputImage();
    if (!scaled) return thumbnails;
    // Scale once: the lookups read the same small bitmap.
    const BitmapPtr small = context_.createBitmap(scaled, scaled.extent());
    if (!small) return thumbnails;
    const Image s = Image::fromBitmap(small);
    // A thumbnail is a single tile, so its render keeps one core busy: the
    // looks run side by side instead.
    std::vector<BitmapPtr> bitmaps(looks.size());
    dispatch::parallelFor(int(looks.size()), [&](int i) {
        // The strip shows a look without cube or thumbnail as empty.
        if (const auto cube = lutFilter(looks[size_t(i)]))
            bitmaps[size_t(i)] = context_.createBitmap(cube->outputImage(s), s.extent());
    });
    for (size_t i = 0; i < looks.size(); ++i)
        if (bitmaps[i]) thumbnails[looks[i]] = Picture(bitmaps[i], screenScale_, Orientation::up);
    return thumbnails;
}

void FilterManager::generateThumbnails(const Image& image, std::vector<Look> looks) {
    auto self = shared_from_this();
    dispatch::globalQueue(dispatch::QoS::userInitiated).async([self, image, looks = std::move(looks)] {
        auto thumbnails = self->makeThumbnails(image, looks);
        dispatch::mainQueue().async([self, thumbnails = std::move(thumbnails)]() mutable {
            // Merged: a run for a look added meanwhile may end before the
            // strip's first run, and neither may drop the other's.
            for (auto& [look, picture] : thumbnails) self->filterThumbnails_[look] = std::move(picture);
            if (auto d = self->delegate.lock()) d->filterThumbnailsDidUpdate();
        });
    });
}

}  // namespace brimlux::engine
