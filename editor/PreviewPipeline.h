// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/NewestWins.h"
#include "engine/Dust.h"
#include "engine/FilterManager.h"
#include "engine/Look.h"
#include "engine/PreviewComposer.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Image.h"

namespace brimlux {

/// The editor's previews of one photo, without a widget: each request is
/// rendered in the background by the photo's PreviewComposer, one at a time,
/// the newest waiting request next, and handed to `shown` on the main queue
/// in the order asked; a preview never replaces a newer one. Main thread only.
class PreviewPipeline {
public:
    /// What a preview shows.
    struct Settings {
        engine::Look filter;
        engine::Dust dust = engine::Dust::D0;
        double intensity = 1;  // 0 to 1
    };
    using Renderer = std::function<imaging::BitmapPtr(const engine::Look&, engine::Dust, const imaging::Image&, double)>;
    /// A preview is ready: its request's generation, its settings, its pixels (empty when the render gave none).
    using Shown = std::function<void(uint64_t generation, const Settings& settings, imaging::BitmapPtr bitmap)>;

    PreviewPipeline(std::shared_ptr<engine::FilterManager> manager, Shown shown);

    /// The photo the previews are made from (a new composer, whose parts are
    /// that photo's alone), with the strip's looks for its background work.
    void setPhoto(imaging::Image photo, const std::vector<engine::Look>& strip);
    const imaging::Image& photo() const { return photo_; }
    /// Empty before the photo is set.
    const std::shared_ptr<engine::PreviewComposer>& composer() const { return composer_; }

    /// Asks for a preview; nothing without a photo.
    void render(const Settings& settings);
    /// No preview asked for so far is shown (what they were for is gone).
    void cancel() { queue_.cancel(); }
    /// How many previews were asked for, and the newest one shown or cancelled.
    uint64_t requested() const { return queue_.generation(); }
    uint64_t shown() const { return queue_.delivered(); }
    /// Replaces the render (tests that make renders finish out of order).
    void setRendererForTesting(Renderer renderer) { renderer_ = std::move(renderer); }

private:
    struct Request {
        Settings settings;
        std::shared_ptr<engine::PreviewComposer> composer;
        imaging::Image photo;
        Renderer renderer;
    };
    static imaging::BitmapPtr renderRequest(const Request& request);

    std::shared_ptr<engine::FilterManager> manager_;
    imaging::Image photo_;
    std::shared_ptr<engine::PreviewComposer> composer_;
    Renderer renderer_;
    NewestWins<Request, imaging::BitmapPtr> queue_;
};

}  // namespace brimlux
