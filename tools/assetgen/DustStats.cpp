// SPDX-License-Identifier: MIT
#include "tools/assetgen/DustStats.h"

#include <algorithm>
#include <memory>

#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Image.h"

namespace brimlux::assetgen {
namespace {

// Measures how much of a dust texture would show, in two independent ways. One lays the texture
// over an even mid-grey at two photo sizes and takes the share of pixels lifted far enough to
// notice. The other works on the texture's raw levels and gathers bright pixels into connected
// groups with an area, a peak and a bounding box.
constexpr int kMidGrey = 128;
constexpr double kOverlayAlpha = 0.8;
constexpr int kVisibleLevels = 8;

double changedShare(const imaging::Image& texture, int width, int height) {
    using namespace imaging;
    const int longer = std::max(width, height);
    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, texture);
    // The width alone sets the scale, so this relies on a square texture: for 1000 x 750 a 4096
    // one becomes 1000 x 1000, and the cut keeps rows 125 to 874.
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
            // The half rounds to whole levels: 138 lifts by 0.8 x 10 = 8 and counts, 137 lifts by
            // 7.2 and does not.
            if (lift + 0.5 >= kVisibleLevels) ++changed;
        }
    }
    return double(changed) / (double(width) * height);
}

}  // namespace

DustVisibility dustVisibility(const imaging::codec::GreyPlane& texture) {
    const imaging::Image image = imaging::Image::fromGrey(texture.width, texture.height, texture.values);
    return {changedShare(image, 1000, 750), changedShare(image, 4032, 3024)};
}

std::vector<DustFeature> dustFeatures(const imaging::codec::GreyPlane& texture) {
    constexpr uint8_t kShows = 64;
    const int w = texture.width, h = texture.height;
    std::vector<uint8_t> seen(texture.values.size(), 0);
    std::vector<int> stack;
    std::vector<DustFeature> features;
    for (int start = 0; start < w * h; ++start) {
        if (seen[size_t(start)] || texture.values[size_t(start)] < kShows) continue;
        DustFeature f;
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        stack.assign(1, start);
        // Marked when pushed, not when popped, so a pixel with several bright neighbours enters
        // the stack once and adds to the area once.
        seen[size_t(start)] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            ++f.area;
            f.peak = std::max<int>(f.peak, texture.values[size_t(at)]);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Tested before the index is formed, as x = -1 would give the last pixel of
                    // the row above.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const size_t n = size_t(ny) * size_t(w) + size_t(nx);
                    if (seen[n] || texture.values[n] < kShows) continue;
                    seen[n] = 1;
                    stack.push_back(int(n));
                }
        }
        f.width = x1 - x0 + 1;
        f.height = y1 - y0 + 1;
        features.push_back(f);
    }
    return features;
}

}  // namespace brimlux::assetgen
