// SPDX-License-Identifier: MIT
#include "DustStats.h"

#include <algorithm>
#include <memory>

#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Image.h"

namespace brimlux::assetgen {
namespace {

constexpr int kMidGrey = 128;
constexpr double kOverlayAlpha = 0.8;
constexpr int kVisibleLevels = 8;

double changedShare(const imaging::Image& texture, int width, int height) {
    using namespace imaging;
    const int longer = std::max(width, height);
    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, texture);
    scale->setValue("inputScale", double(longer) / texture.extent().w);
    scale->setValue("inputAspectRatio", 1.0);
    const IRect cut =
        height > width ? IRect{(height - width) / 2, 0, width, height} : IRect{0, (width - height) / 2, width, height};
    ContextOptions options;
    options.workingSpace = WorkingSpace::deviceRGB;
    const BitmapPtr overlay = Context(options).createBitmap(scale->outputImage(), cut);
    if (!overlay) return 0;
    size_t changed = 0;
    for (int y = 0; y < overlay->height(); ++y) {
        const uint8_t* row = overlay->row(y);
        for (int x = 0; x < overlay->width(); ++x) {
            // Lighten over an opaque photo: the photo plus alpha times whatever the dust exceeds it by.
            const double lift = kOverlayAlpha * std::max(0, int(row[4 * x]) - kMidGrey);
            if (lift + 0.5 >= kVisibleLevels) ++changed;
        }
    }
    return double(changed) / (double(width) * height);
}

}  // namespace

DustVisibility dustVisibility(const imaging::Bitmap& texture) {
    const imaging::Image image = imaging::Image::fromBitmap(std::make_shared<imaging::Bitmap>(texture));
    return {changedShare(image, 1000, 750), changedShare(image, 4032, 3024)};
}

}  // namespace brimlux::assetgen
