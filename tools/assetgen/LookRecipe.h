// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/imaging/Result.h"
#include "tools/assetgen/MonotoneCurve.h"

namespace brimlux::assetgen {

enum class LookCategory { lifestyle, city, nature, selfie };

std::string_view categoryName(LookCategory category);

/// The eight hue ranges a recipe can bend, centred on CIE LCh hue angles.
enum class HueBandName { red, orange, yellow, green, aqua, blue, purple, magenta };
inline constexpr int kHueBandCount = 8;
/// Centre of each band as a CIE LCh hue angle (degrees).
double hueBandCentre(int band);

struct HueBandAdjustment {
    double hueShift = 0;    // degrees of LCh hue
    double saturation = 1;  // chroma factor
    double lightness = 0;   // L* units, scaled by how colourful the pixel is
};

struct SplitToneColour {
    double hue = 0;       // colour-wheel degrees (0 red, 60 yellow, 180 cyan, 240 blue)
    double strength = 0;  // 0 none, 1 strong
};

/// One look as its recipe file describes it. Operations run in a fixed order,
/// the order a colourist would grade a negative scan:
/// white balance → channel mix → tone curves → fade → hue bands →
/// saturation/vibrance → split toning → skin protection.
struct LookRecipe {
    std::string name;       // lookup image name, "L7"
    std::string title;      // a word for people, "Mist"
    std::string character;  // one line on what the look is for
    LookCategory category = LookCategory::selfie;

    double temperature = 0;  // -100 cool .. +100 warm
    double tint = 0;         // -100 green .. +100 magenta

    std::array<std::array<double, 3>, 3> mix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    MonotoneCurve master, red, green, blue;

    double fadeBlack = 0;  // 0..1: where black lands
    double fadeWhite = 1;  // 0..1: where white lands

    std::array<HueBandAdjustment, kHueBandCount> bands{};

    double saturation = 1;
    double vibrance = 0;  // -1..1, acts most on muted colours

    SplitToneColour shadows, highlights;
    double splitBalance = 0;  // -1 favours shadows .. +1 favours highlights

    double skinProtect = 0;  // 0..1: share of the look's hue change held back on skin
    double skinChroma = 0;   // 0..1: share of the look's chroma change held back on skin
};

/// Parses `key = value` lines; `#` starts a comment. Values on 0–255 scales
/// (curve points, fade levels) are stored as 0–1. Unknown keys and malformed
/// values are errors naming the file and line.
Result<LookRecipe> parseLookRecipe(std::string_view text, const std::string& name, const std::string& fileForErrors);

/// Reads `<folder>/<name>.look`.
Result<LookRecipe> loadLookRecipe(const std::string& folder, const std::string& name);

}  // namespace brimlux::assetgen
