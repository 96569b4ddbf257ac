// SPDX-License-Identifier: MIT
#include "editor/PreviewPipeline.h"

namespace brimlux {

PreviewPipeline::PreviewPipeline(std::shared_ptr<engine::FilterManager> manager, Shown shown)
    : manager_(std::move(manager)),
      queue_(
          &PreviewPipeline::renderRequest,
          [shown = std::move(shown)](uint64_t generation, const Request& request, imaging::BitmapPtr bitmap) {
              shown(generation, request.settings, std::move(bitmap));
          },
          NewestWins<Request, imaging::BitmapPtr>::Delivery::inOrder) {}

void PreviewPipeline::setPhoto(imaging::Image photo, const std::vector<engine::Look>& strip) {
    photo_ = std::move(photo);
    composer_ = std::make_shared<engine::PreviewComposer>(manager_, photo_);
    composer_->setStrip(strip);
}

void PreviewPipeline::render(const Settings& settings) {
    if (photo_.empty()) return;
    queue_.request({settings, composer_, photo_, renderer_});
}

imaging::BitmapPtr PreviewPipeline::renderRequest(const Request& request) {
    const Settings& s = request.settings;
    if (request.renderer) return request.renderer(s.filter, s.dust, request.photo, s.intensity);
    imaging::BitmapPtr bitmap = request.composer->render(s.filter, s.dust, s.intensity);
    // Around the newest look asked for: one render runs at a time, so the
    // last of these calls is for the newest request.
    request.composer->warmAround(s.filter, s.dust);
    return bitmap;
}

}  // namespace brimlux
