// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "editor/NewestWins.h"
#include "engine/Dust.h"
#include "engine/FilterManager.h"
#include "engine/Look.h"
#include "engine/PreviewComposer.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Image.h"

namespace brimlux {

/// What a zoomed-in photo shows sharply: a part of the full-size photo
/// through the chain on screen.
struct PhotoDetailRequest {
    /// The look on screen; none for the photo as it is (no look applied yet,
    /// or the original held).
    std::optional<engine::Look> look;
    engine::Dust dust = engine::Dust::D0;
    double intensity = 1;
    /// The full-size photo, upright.
    imaging::Image photo;
    /// The part wanted, in fractions of the photo's width and height, the top
    /// left corner at (0, 0).
    QRectF region;
    /// Pixels of the detail per pixel of the photo: the zoom's resolution,
    /// never above 1 (beyond that the photo's own pixels are magnified).
    double scale = 1;
    /// Whose background preparation waits while the detail renders; may be empty.
    std::shared_ptr<engine::PreviewComposer> holdsBack;
};

/// A rendered part of the photo.
struct PhotoDetail {
    imaging::BitmapPtr bitmap;
    /// What the bitmap covers exactly (the request's region grown to whole
    /// pixels), in the request's fractions.
    QRectF region;
    /// The request's scale.
    double scale = 1;
    explicit operator bool() const { return bitmap && !bitmap->empty(); }
};

/// Renders `request` through the export's chain (full-size dust, the same
/// parameters for the whole photo's size): at scale 1 its pixels are the
/// export's pixels of that region, bit for bit; below 1 they are those of the
/// photo scaled to that size first. Any thread.
PhotoDetail renderPhotoDetail(engine::FilterManager& manager, const PhotoDetailRequest& request);

/// Renders details one at a time in the background and hands the newest one
/// asked for to `deliver` on the main queue: a request made while one renders
/// waits, replacing any waiting before it, and a result for anything but the
/// newest request is dropped. Main thread only.
class PhotoDetailRenderer {
public:
    using Delivery = std::function<void(const PhotoDetail&)>;
    using Renderer = std::function<PhotoDetail(const PhotoDetailRequest&)>;

    PhotoDetailRenderer(std::shared_ptr<engine::FilterManager> manager, Delivery deliver);

    void request(PhotoDetailRequest request) { queue_.request(std::move(request)); }
    /// Nothing asked for so far is delivered (what is on screen changed).
    void cancel() { queue_.cancel(); }
    /// Whether a render runs or waits.
    bool busy() const { return queue_.busy(); }
    /// How many requests were made; the newest is the only one delivered.
    uint64_t generation() const { return queue_.generation(); }
    /// Replaces the render (tests that gate or count renders).
    void setRendererForTesting(Renderer renderer);

private:
    std::shared_ptr<engine::FilterManager> manager_;
    NewestWins<PhotoDetailRequest, PhotoDetail> queue_;
};

}  // namespace brimlux
