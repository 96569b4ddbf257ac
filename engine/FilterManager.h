// SPDX-License-Identifier: MIT
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Dust.h"
#include "engine/FilterType.h"
#include "engine/Look.h"
#include "engine/LutManager.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Kernel.h"
#include "platform/imaging/Picture.h"

namespace brimlux::engine {

/// Told on the main queue when a thumbnail run has replaced `filterThumbnails`.
class FilterManagerDelegate {
public:
    virtual ~FilterManagerDelegate() = default;
    virtual void filterThumbnailsDidUpdate() = 0;
};

/// Renders a photo through one look (of the catalog or the person's own): its cube, a blend
/// with the photo below full intensity, sharpening, chromatic aberration,
/// vignette and an optional dust overlay, in one render of the photo's extent.
/// One per editor screen; always owned by a shared_ptr (thumbnail runs keep it
/// alive). Renders may run on many threads at once.
class FilterManager : public std::enable_shared_from_this<FilterManager> {
public:
    explicit FilterManager(std::shared_ptr<LutManager> lutManager);

    /// Held weakly; set and read on the main thread.
    std::weak_ptr<FilterManagerDelegate> delegate;

    const std::shared_ptr<LutManager>& lutManager() const { return lutManager_; }
    const imaging::Context& context() const { return context_; }

    /// The photo through `look` at `intensity` (1 is full strength) with `dust`,
    /// as a bitmap of exactly the image's extent; nothing when a stage fails.
    /// `fullSize` marks the render that is saved (its overlay is built afresh).
    imaging::BitmapPtr applyFilter(const Look& look, Dust dust, const imaging::Image& image, bool fullSize, double intensity);
    /// The recipe applyFilter renders, for tools that stream the render themselves.
    imaging::Image filterChain(const Look& look, Dust dust, const imaging::Image& image, bool fullSize, double intensity);
    /// The same chain with another cube filter in place of a catalog look's (a
    /// person's own look, LookTable::cubeFilter): bound with `outputImage(input)`,
    /// so it may be shared.
    imaging::Image filterChain(const imaging::Filter& cube, Dust dust, const imaging::Image& image, bool fullSize,
                               double intensity);

    /// The stages every look shares after the strength blend: sharpening, chromatic
    /// aberration and vignette, sized by `blended`'s extent. Each is linear in the
    /// colour of an opaque image (the aberration sets alpha to 1), so previews may
    /// run them on the look and on the photo apart and mix the results.
    imaging::Image sharedEffects(const imaging::Image& blended) const;

    /// The cached cube filter, or one built now for this caller only. A person's
    /// look is read from its copy when first wanted and kept while the cubes
    /// kept stay within the budget, the least recently used dropped first (a
    /// look may have a hundred, each up to 32 MB); nothing when the copy cannot
    /// be read.
    std::shared_ptr<const imaging::Filter> lutFilter(const Look& look) const;
    /// The bytes of the person's cubes kept at most (the last one used is kept
    /// whatever its size); the bytes kept now.
    void setPersonalCubeBudget(size_t bytes);
    size_t personalCubeBytes() const;
    static constexpr size_t kPersonalCubeBudget = size_t(48) << 20;
    /// Drops what is kept for a person's look that is gone: its cube and its
    /// thumbnail. Main thread (the thumbnails are the main thread's).
    void forgetLook(const Look& look);

    /// The overlay for a W × H photo: the texture scaled to the photo's longer side,
    /// cut centred along it, its alpha multiplied by `alpha`. Previews reuse one
    /// overlay per texture; a full-size render never reads or writes that cache.
    imaging::Image dustImage(const std::string& name, bool fullSize, int width, int height, double alpha);
    /// The cached preview overlay of a texture, if any.
    std::optional<imaging::Image> cachedDustForName(const std::string& name) const;

    /// Starts a background run that builds the cube-only thumbnails of `looks`
    /// (shorter side 140 px) and then, on the main queue, puts them into
    /// `filterThumbnails` (replacing those of the same looks) and tells the
    /// delegate. Returns at once.
    void generateThumbnails(const imaging::Image& image, std::vector<Look> looks = builtInLooks());
    /// Main thread only.
    const std::map<Look, imaging::Picture>& filterThumbnails() const { return filterThumbnails_; }
    /// The thumbnails a run builds, made on the calling thread (for tools).
    std::map<Look, imaging::Picture> makeThumbnails(const imaging::Image& image,
                                                    const std::vector<Look>& looks = builtInLooks()) const;

    /// Pixels per point of the screen the thumbnails are shown on.
    void setScreenScale(double scale) { screenScale_ = scale; }
    /// Which implementation the aberration kernel runs (tests compare the two).
    void setAberrationEvaluation(imaging::KernelEvaluation e) { aberrationEvaluation_ = e; }

    static constexpr int kThumbnailShortSide = 140;
    /// The strength at which the dust overlay is laid over the photo.
    static constexpr double kDustAlpha = 0.8;
    /// The aberration's smear unit for a W × H photo: (W + H) / 250, truncated.
    static int aberrationBlur(int width, int height) { return (width + height) / 250; }
    /// The most rows above or below a row of a W × H photo that its full-size
    /// chain reads of the photo (the sharpening's and the aberration's reach
    /// together): what a streamed photo must keep is sized from it.
    static int fullSizeReach(int width, int height);

private:
    std::shared_ptr<LutManager> lutManager_;
    imaging::Context context_;
    imaging::Image texture(const std::string& name);

    mutable std::mutex dustMutex_;  // guards cachedDust_ and textures_
    std::unordered_map<std::string, imaging::Image> cachedDust_;
    // Decoded textures, so repeated full-size renders (an export, a batch) decode each once.
    std::unordered_map<std::string, imaging::Image> textures_;
    std::map<Look, imaging::Picture> filterThumbnails_;  // main thread only
    struct PersonalCube {
        std::string path;
        std::shared_ptr<const imaging::Filter> cube;
        size_t bytes = 0;
    };
    void trimPersonalCubesLocked() const;
    mutable std::mutex personalMutex_;  // guards the three below
    /// The person's looks kept, most recently used first, and where each is by the copy's path.
    mutable std::list<PersonalCube> personalCubes_;
    mutable std::unordered_map<std::string, std::list<PersonalCube>::iterator> personalByPath_;
    mutable size_t personalBytes_ = 0;
    size_t personalBudget_ = kPersonalCubeBudget;
    double screenScale_ = 1.0;
    imaging::KernelEvaluation aberrationEvaluation_ = imaging::KernelEvaluation::fast;
};

}  // namespace brimlux::engine
