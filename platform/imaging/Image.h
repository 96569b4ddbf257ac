// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/render/Node.h"

namespace brimlux::imaging {

/// An immutable, lazily evaluated image recipe with an extent (origin lower-left).
/// Building one costs nothing; pixels exist only when a Context renders it.
/// An empty Image stands for "no image" (a filter that could not produce one).
class Image {
public:
    Image() = default;
    explicit Image(NodePtr node) : node_(std::move(node)) {}

    /// The pixels of a bitmap, its top row at the top of the extent (0, 0, w, h).
    static Image fromBitmap(BitmapPtr bitmap);
    /// The upright pixels of a displayable image (its orientation applied).
    static Image fromPicture(const Picture& picture);
    /// The same pixels as fromPicture, in a quarter of the memory when every
    /// pixel is opaque grey (a dust texture: specks on black); the bitmap is not
    /// kept then. Otherwise fromPicture itself.
    static Image fromPictureCompact(const Picture& picture);
    /// Opaque grey pixels, one byte each, rows top first: what fromBitmap gives
    /// for a bitmap whose pixels are (v, v, v, 255). Nothing if the sizes disagree.
    static Image fromGrey(int width, int height, std::vector<uint8_t> values);

    bool empty() const { return !node_; }
    explicit operator bool() const { return !empty(); }
    IRect extent() const { return node_ ? node_->extent() : IRect{}; }
    const NodePtr& node() const { return node_; }

    /// This image cut to `rect` (transparent outside it).
    Image cropped(IRect rect) const;
    /// This image moved by whole pixels.
    Image translated(int dx, int dy) const;

private:
    NodePtr node_;
};

}  // namespace brimlux::imaging
