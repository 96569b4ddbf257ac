// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::assetgen {

/// Side of the dust textures D1 to D5. Square, so scaled to a photo's longer
/// side it covers portrait and landscape alike; as large as a 12-megapixel
/// photo's longer side (4032), so a saved photo shows the grains as drawn,
/// never enlarged.
inline constexpr int kDustSize = 4096;

struct SpeckLayer {
    int count = 0;
    double minRadius = 0.5, maxRadius = 1.5;  // pixels
    double sizeSkew = 3;                      // higher: fewer large grains
    double minBrightness = 0.4, maxBrightness = 0.9;
    double roughness = 0.2;
    double softness = 0.3;
    int clusters = 0;            // grains gathered in clumps instead of spread evenly
    double clusterShare = 0.25;  // share of the grains in the clumps
    double clusterStretch = 0;   // 0: round clumps; above: smears this many times longer than wide
    double maxElongation = 1;    // grains up to this many times longer than wide, at any angle
    double rim = 0.35;           // how much dimmer a grain's rim is than its middle
};

struct StrandLayer {
    int count = 0;
    double minLength = 20, maxLength = 100;  // pixels along the curve
    double minWidth = 0.8, maxWidth = 1.6;   // pixels
    double curl = 1;                         // bend and waviness
    double wiggle = 0;                       // fast waviness, for fibres
    double minBrightness = 0.5, maxBrightness = 0.9;
};

struct ScratchLayer {
    int count = 0;
    double minLength = 0.3, maxLength = 1.0;  // share of the height
    double minWidth = 0.6, maxWidth = 1.2;
    double minBrightness = 0.4, maxBrightness = 0.9;
    double breakup = 0.3;  // share of the length lost to gaps
    // 0: every scratch runs down the frame, as a projector's gate makes them.
    // Above: a still camera's scratches, each at its own tilt up to this many
    // degrees, bowed, some in bundles, each broken up to its own degree.
    double maxTilt = 0;
    int bundles = 0;  // groups of two to four scratches side by side
};

struct BlotchLayer {
    int count = 0;
    double minRadius = 8, maxRadius = 30;
    double minBrightness = 0.1, maxBrightness = 0.3;
};

/// A dust texture's recipe: its seed and the layers drawn, in this order.
struct DustRecipe {
    std::string_view name{};
    std::string_view character{};
    uint64_t seed = 0;
    BlotchLayer blotches{};
    SpeckLayer specks{};
    SpeckLayer grit{};  // a second, different population of grains
    StrandLayer hairs{};
    StrandLayer fibres{};
    ScratchLayer scratches{};
};

/// D1 to D5.
std::span<const DustRecipe> dustRecipes();

/// Draws a recipe at `size` pixels square; same recipe, same pixels.
imaging::codec::GreyPlane renderDustPlane(const DustRecipe& recipe, int size);
/// The same as an opaque grey bitmap.
imaging::Bitmap renderDustTexture(const DustRecipe& recipe, int size);

/// Where a recipe's scratches lie (as drawn by renderDustPlane at `size`).
struct ScratchLine {
    double x = 0, top = 0;  // where it starts, pixels from the left and top
    double length = 0;      // pixels
    double tilt = 0;        // degrees from the vertical
    double width = 0, brightness = 0;
};
std::vector<ScratchLine> scratchLines(const DustRecipe& recipe, int size);

}  // namespace brimlux::assetgen
