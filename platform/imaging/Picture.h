// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Orientation.h"

namespace brimlux::imaging {

/// A displayable image: a bitmap as stored, a scale (pixels per point) and the
/// orientation in which it is shown. Orientation is applied when shown and kept
/// when saved. The role of the platform's displayable image.
class Picture {
public:
    Picture() = default;
    Picture(BitmapPtr bitmap, double scale = 1.0, Orientation orientation = Orientation::up)
        : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1.0), orientation_(orientation) {}

    const BitmapPtr& bitmap() const { return bitmap_; }
    double scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    bool empty() const { return !bitmap_ || bitmap_->empty(); }

    /// Upright size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    /// Upright size in points (pixels / scale).
    double width() const { return pixelWidth() / scale_; }
    double height() const { return pixelHeight() / scale_; }

private:
    BitmapPtr bitmap_;
    double scale_ = 1.0;
    Orientation orientation_ = Orientation::up;
};

inline int Picture::pixelWidth() const {
    if (!bitmap_) return 0;
    return swapsDimensions(orientation_) ? bitmap_->height() : bitmap_->width();
}
inline int Picture::pixelHeight() const {
    if (!bitmap_) return 0;
    return swapsDimensions(orientation_) ? bitmap_->width() : bitmap_->height();
}

}  // namespace brimlux::imaging
