// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"

namespace brimlux::assetgen {

/// Share of a mid-grey photo's pixels that a dust texture moves by 8 levels or
/// more, laid on the way the editor lays it (Lanczos to the photo's longer
/// side, centre crop, lighten at 80 %), in the 1000 x 750 preview and on a
/// 4032 x 3024 saved photo.
struct DustVisibility {
    double preview = 0;
    double fullSize = 0;
};
DustVisibility dustVisibility(const imaging::Bitmap& texture);

}  // namespace brimlux::assetgen
