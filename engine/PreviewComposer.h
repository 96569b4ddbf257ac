// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Dust.h"
#include "engine/FilterManager.h"
#include "engine/FilterType.h"
#include "engine/Look.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Image.h"

namespace brimlux::engine {

/// The editor's previews of one photo, made from parts of the chain kept
/// between renders, with the pixels of FilterManager::applyFilter (each
/// channel within one level).
///
/// For an opaque photo the stages after the strength blend (the manager's
/// sharedEffects) are linear in colour, and only the cube differs between
/// looks, so at strength t the chain is
///     lighten(t · E(look(photo)) + (1 − t) · E(photo), dust)
/// with E the shared effects. E(look(photo)) per look, E(photo) and the
/// faded dust overlays are kept as layers in a form that holds the
/// sharpening's overshoot below 0 and above 1; a preview is then one pass of
/// mixing, lightening and rounding. A layer that is missing is computed on
/// the spot (a look never applied costs one chain without dust), and layers
/// around the applied look are prepared in the background, nearest first.
///
/// Threads: every member may be called from any thread; layers are guarded
/// by one lock, and preparing them in the background stops while a preview
/// is being composed.
class PreviewComposer {
public:
    /// What the layers of one photo may take (look, photo and dust layers
    /// together): 128 MiB holds the photo, five dusts and about 20 looks of a
    /// 1000 x 750 preview.
    static constexpr size_t kDefaultBudgetBytes = size_t(128) << 20;

    PreviewComposer(std::shared_ptr<FilterManager> manager, imaging::Image photo, size_t budgetBytes = kDefaultBudgetBytes);
    /// Background preparation ends at its next step; nothing waits for it.
    ~PreviewComposer();
    PreviewComposer(const PreviewComposer&) = delete;
    PreviewComposer& operator=(const PreviewComposer&) = delete;

    /// The preview of `look` at `intensity` with `dust`: the manager's
    /// applyFilter(look, dust, photo, false, intensity) within one level per
    /// channel, or nothing where that would give nothing. A photo with
    /// transparency is rendered through the whole chain, whose blend is not
    /// a plain mix there.
    imaging::BitmapPtr render(const Look& look, Dust dust, double intensity);

    /// Prepares in the background what the next interactions of a person who
    /// has `look` and `dust` applied are likely to need, nearest first (see
    /// warmingOrder), as far as the budget allows. Returns at once; a newer
    /// call replaces the order.
    void warmAround(const Look& look, Dust dust);
    /// The looks of the strip, in its order, for warmAround; the built-in ones
    /// until set.
    void setStrip(std::vector<Look> strip);
    /// Drops the layer kept for a person's look that is gone (or came back
    /// under the same name, with other colours); a layer being made while it
    /// is called is not kept.
    void forget(const Look& look);

    /// Keeps background preparation paused while the result lives (and while
    /// any preview is composed): for other renders a person waits for, such
    /// as an export.
    std::shared_ptr<void> holdBackground();

    /// Whether a change to this look (or dust) is only a mix now.
    bool lookReady(const Look& look) const;
    bool dustReady(Dust dust) const;
    bool photoReady() const;
    /// Bytes held by layers now; never above the budget after a change, except
    /// for the layers the newest preview needed.
    size_t layerBytes() const;
    size_t budgetBytes() const;

    /// One thing to prepare: the photo's layer, a look's or a dust's.
    struct Part {
        enum class Kind { photo, look, dust } kind;
        Look look = FilterType{};
        Dust dust = Dust::D0;
        bool operator==(const Part&) const = default;
    };
    /// The order a person is likely to need layers in after applying `look`
    /// with `dust`: the photo's layer (every strength below full needs it), the
    /// strip neighbours of the look and the dusts a swipe away, then looks
    /// farther along the strip, then the other dusts.
    static std::vector<Part> warmingOrder(const Look& look, Dust dust, const std::vector<Look>& strip = builtInLooks());

    /// Called on the thread that made a preview's layer, before it is kept
    /// (tests that change a look while its layer is being made).
    void setLayerMadeHookForTesting(std::function<void(const Part&)> hook);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brimlux::engine
