// SPDX-License-Identifier: MIT
// The dust overlays of FilterManager.
#include <cmath>

#include "engine/FilterManager.h"
#include "platform/imaging/AssetStore.h"

namespace brimlux::engine {

using namespace imaging;

std::optional<Image> FilterManager::cachedDustForName(const std::string& name) const {
    std::lock_guard lock(dustMutex_);
    auto it = cachedDust_.find(name);
    if (it == cachedDust_.end()) return std::nullopt;
    return it->second;
}

Image FilterManager::texture(const std::string& name) {
    {
        std::lock_guard lock(dustMutex_);
        if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    }
    // Kept for the whole run and read at every full-size render: for our grey
    // textures only the rows' stretches that are not black (a few hundred
    // kilobytes of a 4096² texture), read without an RGBA copy.
    auto loaded = AssetStore::textureNamed(name);
    if (!loaded) {
        std::fprintf(stderr, "brimlux: %s\n", loaded.error().c_str());
        return {};
    }
    Image image = *loaded;
    std::lock_guard lock(dustMutex_);
    textures_.emplace(name, image);
    return image;
}

Image FilterManager::dustImage(const std::string& name, bool fullSize, int width, int height, double alpha) {
    if (!fullSize)
        if (auto cached = cachedDustForName(name)) return *cached;
    if (width <= 0 || height <= 0) return {};

    const Image textureImage = texture(name);
    if (!textureImage) return {};
    // Our textures are made at one pixel per point.
    const double s = 1.0;
    const double pointWidth = textureImage.extent().w / s;
    const int longer = std::max(width, height);
    Rect crop{0, 0, double(width), double(height)};
    if (height > width)
        crop.x = (height - width) * 0.5 * s;
    else
        crop.y = (width - height) * 0.5 * s;

    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, textureImage);
    scale->setValue("inputScale", longer * s / pointWidth);
    scale->setValue("inputAspectRatio", 1.0);
    const Image scaled = scale->outputImage();
    if (!scaled) return {};

    const IRect cut = crop.rounded();
    Image cropped;
    if (fullSize) {
        // The saved photo's overlay stays a recipe: rendering it into a bitmap of the
        // photo's size would hold another full-size copy in memory for nothing. The
        // bitmap would hold levels within black and white, though, and the resampling
        // rings past white at the edge of a bright grain: without the clamp a speck
        // peaks brighter in the saved photo than in the preview.
        auto clamp = Filter::named("CIColorClamp");
        clamp->setValue(kInputImageKey, scaled);
        const Image held = clamp->outputImage();
        if (!held) return {};
        cropped = held.cropped(cut).translated(-cut.x, -cut.y);
    } else {
        const BitmapPtr bitmap = context_.createBitmap(scaled, cut);
        if (!bitmap) return {};
        cropped = Image::fromBitmap(bitmap);
    }

    auto fade = Filter::named("CIColorMatrix");
    fade->setValue(kInputImageKey, cropped);
    fade->setValue("inputAVector", Vector::of(0, 0, 0, alpha));
    Image overlay = fade->outputImage();
    if (!overlay) return {};

    // Only preview overlays are kept: a full-size overlay in the cache would hand
    // the next preview an overlay of the wrong size.
    if (!fullSize) {
        std::lock_guard lock(dustMutex_);
        cachedDust_[name] = overlay;
    }
    return overlay;
}

}  // namespace brimlux::engine
