// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"

namespace brimlux::photos {

enum class ContentMode { aspectFit, aspectFill };

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

/// Asking for this size means the whole photo at its own size.
inline constexpr PixelSize kMaximumSize{-1, -1};

/// The size an image of `source` pixels is shown at inside (fit) or covering
/// (fill) `target`, aspect kept, never larger than the source, at least 1 x 1.
PixelSize scaledSize(PixelSize source, PixelSize target, ContentMode mode);

/// Area-averaged resampling to exactly `size` (premultiplied pixels average correctly).
imaging::Bitmap resampleArea(const imaging::Bitmap& source, PixelSize size);

}  // namespace brimlux::photos
