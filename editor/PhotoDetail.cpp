// SPDX-License-Identifier: MIT
#include "PhotoDetail.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/Filter.h"

namespace brimlux {

PhotoDetail renderPhotoDetail(engine::FilterManager& manager, const PhotoDetailRequest& request) {
    if (request.photo.empty() || !(request.scale > 0)) return {};
    imaging::Image source = request.photo;
    // Within a thousandth of the photo's own pixels the detail is them: a
    // resampling that close to 1 would only soften it.
    if (request.scale < 0.999) {
        auto scale = imaging::Filter::named("CILanczosScaleTransform");
        scale->setValue(imaging::kInputImageKey, request.photo);
        scale->setValue("inputScale", request.scale);
        scale->setValue("inputAspectRatio", 1.0);
        source = scale->outputImage();
        if (!source) return {};
    }
    // The chain is made for the whole (scaled) photo, so that every stage
    // sized by the photo (aberration, vignette, dust) is as in the export, and
    // only the region is computed.
    const imaging::Image chain =
        request.look ? manager.filterChain(*request.look, request.dust, source, true, request.intensity) : source;
    if (!chain) return {};
    const imaging::IRect e = source.extent();
    if (e.empty()) return {};
    const QRectF wanted = request.region.intersected(QRectF(0, 0, 1, 1));
    if (wanted.isEmpty()) return {};
    const int left = std::clamp(int(std::floor(wanted.left() * e.w)), 0, e.w);
    const int right = std::clamp(int(std::ceil(wanted.right() * e.w)), left, e.w);
    const int top = std::clamp(int(std::floor(wanted.top() * e.h)), 0, e.h);
    const int bottom = std::clamp(int(std::ceil(wanted.bottom() * e.h)), top, e.h);
    if (right == left || bottom == top) return {};
    // Rows are counted from the top here, and from the bottom in the recipe.
    const imaging::IRect rect{e.x + left, e.y + (e.h - bottom), right - left, bottom - top};
    PhotoDetail detail;
    detail.bitmap = manager.context().createBitmap(chain, rect);
    detail.region = QRectF(double(left) / e.w, double(top) / e.h, double(right - left) / e.w, double(bottom - top) / e.h);
    detail.scale = request.scale;
    return detail;
}

struct PhotoDetailRenderer::State {
    std::shared_ptr<engine::FilterManager> manager;
    Delivery deliver;
    Hold hold;
    Renderer renderer;
    uint64_t generation = 0;
    bool inFlight = false;
    std::optional<std::pair<uint64_t, PhotoDetailRequest>> pending;
};

namespace {

void startPending(const std::shared_ptr<PhotoDetailRenderer::State>& state);

void finished(const std::shared_ptr<PhotoDetailRenderer::State>& state, uint64_t generation, const PhotoDetail& detail) {
    state->inFlight = false;
    // Only the newest request's detail fits what is on screen.
    if (generation == state->generation && detail && state->deliver) state->deliver(detail);
    startPending(state);
}

void startPending(const std::shared_ptr<PhotoDetailRenderer::State>& state) {
    if (!state->pending) return;
    auto [generation, request] = std::move(*state->pending);
    state->pending.reset();
    state->inFlight = true;
    std::shared_ptr<void> hold = state->hold ? state->hold() : nullptr;
    std::weak_ptr<PhotoDetailRenderer::State> weak = state;
    dispatch::globalQueue(dispatch::QoS::userInitiated)
        .async([weak, generation, request = std::move(request), manager = state->manager, renderer = state->renderer,
                hold = std::move(hold)]() mutable {
            PhotoDetail detail = renderer ? renderer(request) : renderPhotoDetail(*manager, request);
            hold.reset();
            dispatch::mainQueue().async([weak, generation, detail = std::move(detail)] {
                if (auto state = weak.lock()) finished(state, generation, detail);
            });
        });
}

}  // namespace

PhotoDetailRenderer::PhotoDetailRenderer(std::shared_ptr<engine::FilterManager> manager, Delivery deliver, Hold hold)
    : state_(std::make_shared<State>()) {
    state_->manager = std::move(manager);
    state_->deliver = std::move(deliver);
    state_->hold = std::move(hold);
}

PhotoDetailRenderer::~PhotoDetailRenderer() = default;

void PhotoDetailRenderer::request(PhotoDetailRequest request) {
    state_->pending.emplace(++state_->generation, std::move(request));
    // One render at a time: it uses every core already.
    if (!state_->inFlight) startPending(state_);
}

void PhotoDetailRenderer::cancel() {
    ++state_->generation;
    state_->pending.reset();
}

bool PhotoDetailRenderer::busy() const { return state_->inFlight || state_->pending; }

uint64_t PhotoDetailRenderer::generation() const { return state_->generation; }

void PhotoDetailRenderer::setRendererForTesting(Renderer renderer) { state_->renderer = std::move(renderer); }

}  // namespace brimlux
