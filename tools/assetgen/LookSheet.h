// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"

namespace brimlux::assetgen {

struct LookSheetOptions {
    std::string photo;        // any photo the codecs read (JPEG, PNG, HEIC, AVIF, WebP, JPEG XL, TIFF)
    std::string lutFolder;    // the shipped lookup images
    std::string looksFolder;  // recipes, for the looks' titles; may be empty
    int tileSize = 300;       // longer side of each picture
    int columns = 6;
};

/// The photo through every look of the catalog (and once unfiltered, first),
/// each tile labelled with the look's name, title and category.
Result<imaging::Bitmap> renderLookSheet(const LookSheetOptions& options);

/// A chart to judge looks on: the ten skin tones of skinRange() from fair to
/// deep, a grey ramp, hue sweeps at two saturations, a sky, a backlit leaf
/// and flower yellows, all as smooth gradients where they are gradients.
imaging::Bitmap renderSkinChart();

/// Area-averaged reduction so the longer side is at most `maxSide`.
imaging::Bitmap downscaleToFit(const imaging::Bitmap& image, int maxSide);

}  // namespace brimlux::assetgen
