// SPDX-License-Identifier: MIT
#include "engine/FilterManager.h"

#include <cmath>

#include "engine/AberrationFilter.h"
#include "engine/LookFiles.h"

namespace brimlux::engine {

using namespace imaging;

namespace {

// Turns a photo into its finished render and keeps the cubes read from the person's look files.
// applyFilter first builds a chain and then renders it: lutFilter finds the cube, filterChain
// applies it and mixes the result with the photo, sharedEffects adds the stages common to all
// looks, and dust goes on top. Without a cube the chain comes back empty and applyFilter returns
// null. The kept cubes, their index by path and their byte count change together under
// personalMutex_.
ContextOptions deviceRGB() {
    ContextOptions o;
    o.workingSpace = WorkingSpace::deviceRGB;
    return o;
}

}  // namespace

FilterManager::FilterManager(std::shared_ptr<LutManager> lutManager)
    : lutManager_(std::move(lutManager)), context_(deviceRGB()) {}

std::shared_ptr<const Filter> FilterManager::lutFilter(const Look& look) const {
    if (const auto filter = look.builtIn()) {
        // Built-in looks never take personalMutex_. A filter built on a cache miss is not stored
        // here, so it lives as long as its caller holds it.
        if (auto cached = lutManager_->cachedFilter(*filter)) return cached;
        return LutManager::colorCubeFilter(lutImageName(*filter));
    }
    const std::string& path = look.personal()->path;
    // Read under the lock: the strip's thumbnail and the first preview often
    // want the same new look at once, and one read serves both.
    std::lock_guard lock(personalMutex_);
    if (auto it = personalByPath_.find(path); it != personalByPath_.end()) {
        // splice relinks the node without copying it, so the iterator in personalByPath_ stays
        // valid while the entry becomes the most recently used.
        personalCubes_.splice(personalCubes_.begin(), personalCubes_, it->second);
        return it->second->cube;
    }
    auto table = readLookFile(path);
    // A failed read leaves no entry behind, so the next call for this path tries the file again.
    if (!table) return nullptr;
    std::shared_ptr<const Filter> cube = table->cubeFilter();
    if (!cube) return nullptr;
    const size_t bytes = table->data ? table->data->size() : 0;
    personalCubes_.push_front({path, cube, bytes});
    personalByPath_[path] = personalCubes_.begin();
    personalBytes_ += bytes;
    trimPersonalCubesLocked();
    return cube;
}

// The caller must hold personalMutex_. With a 48 MB budget, three cubes of 20 MB make 60 MB, so
// the one at the back goes and 40 MB stay.
void FilterManager::trimPersonalCubesLocked() const {
    // A cube dropped here lives on in any render still holding it.
    while (personalBytes_ > personalBudget_ && personalCubes_.size() > 1) {
        personalBytes_ -= personalCubes_.back().bytes;
        // The index entry goes before the node, whose path is the key it is erased by.
        personalByPath_.erase(personalCubes_.back().path);
        personalCubes_.pop_back();
    }
}

void FilterManager::setPersonalCubeBudget(size_t bytes) {
    std::lock_guard lock(personalMutex_);
    personalBudget_ = bytes;
    // A lower budget takes effect at once; zero leaves just the most recently used cube.
    trimPersonalCubesLocked();
}

size_t FilterManager::personalCubeBytes() const {
    std::lock_guard lock(personalMutex_);
    return personalBytes_;
}

void FilterManager::forgetLook(const Look& look) {
    filterThumbnails_.erase(look);
    if (const auto* personal = look.personal()) {
        std::lock_guard lock(personalMutex_);
        if (auto it = personalByPath_.find(personal->path); it != personalByPath_.end()) {
            // The size and the node are reached through `it`, so the index entry is erased last.
            personalBytes_ -= it->second->bytes;
            personalCubes_.erase(it->second);
            personalByPath_.erase(it);
        }
    }
}

Image FilterManager::filterChain(const Look& look, Dust dust, const Image& image, bool fullSize, double intensity) {
    // Checked before lutFilter, so an empty photo costs no file read.
    if (image.empty()) return {};
    const auto cube = lutFilter(look);
    if (!cube) return {};
    return filterChain(*cube, dust, image, fullSize, intensity);
}

Image FilterManager::filterChain(const Filter& cube, Dust dust, const Image& image, bool fullSize, double intensity) {
    if (image.empty()) return {};
    const IRect extent = image.extent();
    const int w = extent.w, h = extent.h;

    // A photo with transparency goes through the chain with its colours made
    // opaque (the aberration gives whole pixels), and takes its own alpha
    // back at the end: what was transparent stays transparent.
    const bool opaque = image.node()->opaque();
    Image source = image;
    if (!opaque) {
        auto solid = Filter::named("CIColorMatrix");
        solid->setValue(kInputImageKey, image);
        // The alpha row is zero and the bias adds 1, so every alpha a becomes 0 × a + 1 = 1.
        solid->setValue("inputAVector", Vector::of(0, 0, 0, 0));
        solid->setValue("inputBiasVector", Vector::of(0, 0, 0, 1));
        source = solid->outputImage();
        if (!source) return {};
    }

    const Image looked = cube.outputImage(source);
    if (!looked) return {};

    Image blended = looked;
    if (intensity != 1.0) {
        auto fade = Filter::named("CIColorMatrix");
        fade->setValue(kInputImageKey, looked);
        // Over the opaque source, atop gives look × intensity + source × (1 − intensity): at 0.25,
        // a look value of 0.8 over 0.4 becomes 0.2 + 0.3 = 0.5.
        fade->setValue("inputAVector", Vector::of(0, 0, 0, intensity));
        auto atop = Filter::named("CISourceAtopCompositing");
        atop->setValue(kInputImageKey, fade->outputImage());
        atop->setValue(kInputBackgroundImageKey, source);
        blended = atop->outputImage();
        if (!blended) return {};
    }

    Image result = sharedEffects(blended);
    if (!result) return {};

    // Dust comes after the shared effects, so it is neither sharpened nor displaced nor darkened
    // by the vignette.
    if (const auto texture = textureName(dust)) {
        const Image overlay = dustImage(*texture, fullSize, w, h, kDustAlpha);
        if (!overlay) return {};
        auto lighten = Filter::named("CILightenBlendMode");
        lighten->setValue(kInputImageKey, overlay);
        lighten->setValue(kInputBackgroundImageKey, result);
        result = lighten->outputImage();
        if (!result) return {};
    }
    if (!opaque) {
        // Opaque over the photo, atop keeps the photo's alpha: result × alpha.
        auto masked = Filter::named("CISourceAtopCompositing");
        masked->setValue(kInputImageKey, result);
        // The background must be `image`, since `source` has already lost the photo's alpha.
        masked->setValue(kInputBackgroundImageKey, image);
        result = masked->outputImage();
    }
    return result;
}

namespace {

constexpr double kSharpenRadius = 2.5;

/// The aberration of a W × H photo, but for its input.
void setAberration(AberrationFilter& aberration, int w, int h) {
    // The displacement grows with the photo, so a preview and the saved photo look alike.
    aberration.setValue("inputSize", Vector::of(w, h));
    aberration.setValue("inputSampleCount", 40.0);
    // Whole-number division: 4000 × 3000 gives 28, and its 1000 × 750 preview gives 7, a quarter
    // like its sides.
    aberration.setValue("inputBlur", double(FilterManager::aberrationBlur(w, h)));
}

}  // namespace

// Uses the same setAberration as sharedEffects, so the reach follows the parameters the render
// uses.
int FilterManager::fullSizeReach(int width, int height) {
    AberrationFilter aberration;
    setAberration(aberration, width, height);
    // The aberration reads the sharpened photo, whose rows read ceil(3σ) more.
    return aberration.reach() + int(std::ceil(3.0 * kSharpenRadius));
}

Image FilterManager::sharedEffects(const Image& blended) const {
    if (blended.empty()) return {};
    // Taken from the image passed in: a crop given here is treated as a whole photo of its own
    // size.
    const int w = blended.extent().w, h = blended.extent().h;
    auto sharpen = Filter::named("CIUnsharpMask");
    sharpen->setValue(kInputImageKey, blended);
    sharpen->setValue("inputRadius", kSharpenRadius);
    sharpen->setValue("inputIntensity", 0.5);
    const Image sharpened = sharpen->outputImage();
    if (!sharpened) return {};

    // A local filter for each call, so concurrent renders do not set values on the same one.
    AberrationFilter aberration(aberrationEvaluation_);
    setAberration(aberration, w, h);
    const Image aberrated = aberration.outputImage(sharpened);
    if (!aberrated) return {};

    auto vignette = Filter::named("CIVignette");
    vignette->setValue(kInputImageKey, aberrated);
    vignette->setValue("inputRadius", 2.5);
    vignette->setValue("inputIntensity", 0.3);
    return vignette->outputImage();
}

BitmapPtr FilterManager::applyFilter(const Look& look, Dust dust, const Image& image, bool fullSize, double intensity) {
    const Image chain = filterChain(look, dust, image, fullSize, intensity);
    if (!chain) return nullptr;
    return context_.createBitmap(chain, image.extent());
}

}  // namespace brimlux::engine
