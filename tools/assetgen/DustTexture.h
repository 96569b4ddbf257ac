// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/imaging/Bitmap.h"

namespace brimlux::assetgen {

/// Side of every dust texture. Square, so scaled to a photo's longer side it
/// covers portrait and landscape alike.
inline constexpr int kDustSize = 2048;

struct SpeckLayer {
    int count = 0;
    double minRadius = 0.5, maxRadius = 1.5;  // pixels
    double sizeSkew = 3;                      // higher: fewer large grains
    double minBrightness = 0.4, maxBrightness = 0.9;
    double roughness = 0.2;
    double softness = 0.3;
    int clusters = 0;  // grains gathered in clumps instead of spread evenly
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

/// Draws a recipe; same recipe, same pixels.
imaging::Bitmap renderDustTexture(const DustRecipe& recipe, int size = kDustSize);

}  // namespace brimlux::assetgen
