// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "ColourScience.h"
#include "platform/imaging/CubeData.h"

namespace brimlux::assetgen {

/// Steps per axis of the grid on which looks are judged (values k / 16).
inline constexpr int kJudgingSteps = 17;

/// The 17³ judging inputs, red fastest.
const std::vector<Rgb>& judgingGrid();

/// A look's answer on the judging grid, through the engine's reference
/// (trilinear) lookup.
struct LookResponse {
    std::string name;
    std::vector<Rgb> output;
    std::vector<Lab> outputLab;
    std::vector<Lab> skinLab;  // the answer to each of skinTones()
    double nearGreyLoss = 0;   // share of near-greys left with a channel at or below 2/255
    double darkGreyLuma = 0;   // luma of the answer to device grey 20/255
};
LookResponse sampleLook(const imaging::CubeData& cube, std::string name);

/// Mean CIEDE2000 between two looks' answers over the grid.
double meanDeltaE2000(const LookResponse& first, const LookResponse& second);

struct LookPair {
    std::string first, second;
    double meanDeltaE = 0;
};
/// Every pair, closest first.
std::vector<LookPair> pairsByDistance(const std::vector<LookResponse>& looks);

struct ClipShares {
    double black = 0;  // all channels at or below 0.5/255
    double white = 0;  // all channels at or above 254.5/255
};
ClipShares clipShares(const LookResponse& look);

/// Skin as portraits hold it: LCh hue 15°–50°, C* 15–45, L* 30–85.
bool isSkinTone(const Lab& colour);

/// Largest hue turn (degrees) the look gives any skin-tone grid input.
double maxSkinHueShift(const LookResponse& look);

/// Ten skin tones of real people, light to dark, as device colours.
std::span<const Rgb> skinTones();

/// Near-greys a photo is full of (fog, overcast skies, concrete, shadowed
/// skin): no channel below 24/255 and channels within 0.15 of each other,
/// taken from a 33³ grid.
const std::vector<Rgb>& nearGreys();

/// A look that leaves no colour to speak of (black and white, toned or not).
bool isMonochrome(const LookResponse& look);

/// What a look does to the ten skin tones, at its worst.
struct SkinVerdict {
    double minHue = 360, maxHue = 0;  // LCh hue of the answers, degrees
    double minChroma = 1e9;           // C* of the answers
    double maxHueTurn = 0;            // |hue change|, degrees
    double minChromaRatio = 1e9, maxChromaRatio = 0;
    double maxLightnessMove = 0;  // |L* change|
};
SkinVerdict skinVerdict(const LookResponse& look);

/// How far the look moves colours at all (mean ΔE2000 from the input).
double meanShiftFromInput(const LookResponse& look);

}  // namespace brimlux::assetgen

namespace brimlux::assetgen {

/// A look's broad strokes, for people tuning recipes: where black, mid-grey
/// and white land (L*), and how much chroma colourful inputs keep.
struct LookSummary {
    double blackL = 0, greyL = 0, whiteL = 0;
    double chromaKept = 0;  // mean C*out / C*in over inputs with C* > 30
};
LookSummary summarise(const LookResponse& look);

}  // namespace brimlux::assetgen
