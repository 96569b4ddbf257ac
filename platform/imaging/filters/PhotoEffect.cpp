// SPDX-License-Identifier: MIT
// The photo effects ("CIPhotoEffectChrome", ...): each is a colour cube of our
// own, made by the asset generator from a readable recipe and shipped as a
// strip (assets/strips), so they take no parameters but the input image.
// Like every cube they are indexed by the working values; ours are made for
// linear light, where the classic screens use them, so in a device-RGB
// context they come out lighter than intended.
#include <map>
#include <mutex>

#include "platform/imaging/AssetStore.h"
#include "platform/imaging/CubeStrip.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/filters/Filters.h"

namespace brimlux::imaging {
namespace {

/// The strip of that name, read once per file; kept by path, not by name, and
/// failures not kept at all, so a changed asset folder ($BRIMLUX_ASSETS) is
/// followed.
Result<CubeStrip> effectCube(const std::string& stripName) {
    static std::mutex mutex;  // guards `loaded`
    static std::map<std::string, CubeStrip, std::less<>> loaded;
    const std::string path = AssetStore::stripPathFor(stripName);
    if (!path.empty()) {
        std::lock_guard lock(mutex);
        if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    }
    auto picture = AssetStore::stripNamed(stripName);
    if (!picture) return Result<CubeStrip>::failure(picture.error());
    auto strip = cubeFromStrip(*picture->bitmap(), path);
    if (!strip) return strip;
    std::lock_guard lock(mutex);
    return loaded.emplace(path, strip.value()).first->second;
}

class PhotoEffectFilter final : public FilterBase<PhotoEffectFilter> {
public:
    PhotoEffectFilter(const char* name, const char* stripName) : FilterBase(name), stripName_(stripName) {}

    Image outputImage() const override {
        const Image input = image(kInputImageKey);
        if (!input) return {};
        auto strip = effectCube(stripName_);
        if (!strip) return {};
        auto cube = makeColorCubeFilter();
        cube->setValue("inputCubeDimension", double(strip->dimension));
        cube->setValue("inputCubeData", strip->data);
        return cube->outputImage(input);
    }
    std::string failureReason() const override {
        auto strip = effectCube(stripName_);
        return strip ? std::string() : strip.error();
    }

private:
    std::string stripName_;
};

}  // namespace

std::shared_ptr<Filter> makePhotoEffectFilter(const char* name, const char* stripName) {
    return std::make_shared<PhotoEffectFilter>(name, stripName);
}

}  // namespace brimlux::imaging
