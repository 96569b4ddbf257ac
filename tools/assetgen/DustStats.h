// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::assetgen {

/// Share of a mid-grey photo's pixels that a dust texture moves by 8 levels or
/// more, laid on the way the editor lays it (Lanczos to the photo's longer
/// side, centre crop, lighten at 80 %), in the 1000 x 750 preview and on a
/// 4032 x 3024 saved photo.
struct DustVisibility {
    double preview = 0;
    double fullSize = 0;
};
DustVisibility dustVisibility(const imaging::codec::GreyPlane& texture);

/// One thing drawn on a texture: a group of touching pixels (sides and
/// corners) of level 64 or more, which is where a speck, fibre or scratch
/// shows; faint stains around them do not join them up.
struct DustFeature {
    int area = 0;               // pixels
    int peak = 0;               // its brightest level
    int width = 0, height = 0;  // of its bounding box
};
std::vector<DustFeature> dustFeatures(const imaging::codec::GreyPlane& texture);

/// The least level a feature must reach to move mid-grey by 8 levels at 80 %.
inline constexpr int kVisiblePeak = 138;

}  // namespace brimlux::assetgen
