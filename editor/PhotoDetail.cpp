// SPDX-License-Identifier: MIT
#include "editor/PhotoDetail.h"

#include <algorithm>
#include <cmath>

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

namespace {

/// The render, holding the previews' background preparation back meanwhile.
PhotoDetail renderHeld(engine::FilterManager& manager, const PhotoDetailRenderer::Renderer& renderer,
                       const PhotoDetailRequest& request) {
    const std::shared_ptr<void> hold = request.holdsBack ? request.holdsBack->holdBackground() : nullptr;
    return renderer ? renderer(request) : renderPhotoDetail(manager, request);
}

}  // namespace

PhotoDetailRenderer::PhotoDetailRenderer(std::shared_ptr<engine::FilterManager> manager, Delivery deliver)
    : manager_(std::move(manager)),
      queue_([manager = manager_](const PhotoDetailRequest& request) { return renderHeld(*manager, {}, request); },
             [deliver = std::move(deliver)](uint64_t, const PhotoDetailRequest&, const PhotoDetail& detail) {
                 if (detail) deliver(detail);
             },
             NewestWins<PhotoDetailRequest, PhotoDetail>::Delivery::newestOnly) {}

void PhotoDetailRenderer::setRendererForTesting(Renderer renderer) {
    queue_.setWork([manager = manager_, renderer = std::move(renderer)](const PhotoDetailRequest& request) {
        return renderHeld(*manager, renderer, request);
    });
}

}  // namespace brimlux
