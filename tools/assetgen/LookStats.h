// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/CubeData.h"
#include "tools/assetgen/ColourScience.h"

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

/// A look that leaves no colour to speak of (black and white, toned or not):
/// its answers' a*b* follow from their lightness alone, so a toned print's
/// tint does not count as colour.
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

namespace brimlux::assetgen {

/// How sharply the table stretches colour: for every pair of neighbouring
/// entries of the 64³ table, the CIE Lab distance between their outputs over
/// the distance between their inputs. A smooth photo gradient gains an edge
/// where this is large. Judged on the look's own values: next to the cube's
/// faces neighbouring inputs lie a tenth of a ΔE apart, less than the 8-bit
/// rounding of a lookup image, which would measure that rounding instead.
struct LocalGain {
    double p999 = 0;  // 99.9th percentile
    double worst = 0;
    Rgb worstAt;  // input of the worst pair's first entry
};
LocalGain localGain(const std::function<Rgb(const Rgb&)>& look, int dimension = 64);

/// A smooth gradient a photo is full of, as device colours from end to end.
struct Gradient {
    std::string name;
    std::vector<Rgb> stops;  // joined by straight lines in device RGB
};
/// Hue sweeps, a clear sky, a backlit leaf, a sunset, a skin ramp.
std::span<const Gradient> judgingGradients();

/// The worst edge a look adds to any judging gradient, sampled finely through
/// the engine's lookup: the output step at each sample over the mean output
/// step of the samples around it. A gradient that stays smooth keeps this
/// near 1; a visible edge is a step several times its neighbours'.
struct GradientEdge {
    std::string gradient;
    double ratio = 0;
    double at = 0;  // 0..1 along the gradient
};
GradientEdge worstGradientEdge(const imaging::CubeData& cube);

/// Ten skin tones from fair to deep, golden and olive among them.
std::span<const Rgb> skinRange();

/// What a look does to skinRange(), per tone, as the rules for skin read it.
struct SkinToneAnswer {
    Lch in, out;
};
std::vector<SkinToneAnswer> skinRangeAnswers(const imaging::CubeData& cube);

/// The worst of skinRangeAnswers against the bounds every colour look keeps:
/// where the answer has chroma above 6, its hue lies in 20°–100° and turns at
/// most 25°; chroma stays within 0.5–2 times the tone's own (at most 16 for
/// tones whose own chroma is below 8).
struct SkinRangeVerdict {
    double minHue = 360, maxHue = 0;                  // of answers with C* > 6
    double maxHueTurn = 0;                            // of answers with C* > 6
    double minChromaRatio = 1e9, maxChromaRatio = 0;  // tones with C* >= 8
    double maxLowChroma = 0;                          // answers to tones with C* < 8
    double maxLightnessMove = 0;
    // The tighter bounds of a Selfie look, held by each tone: turn, chroma
    // ratio and L* move, with the turn counted where input and answer both
    // carry a hue (C* >= 8 and > 6).
    double maxSelfieTurn = 0;
};
SkinRangeVerdict skinRangeVerdict(const std::vector<SkinToneAnswer>& answers);

/// Saturated yellows of flowers, fruit and signs.
std::span<const Rgb> saturatedYellows();

struct YellowVerdict {
    double minHue = 360, maxHue = 0;
    double maxL = 0;
    double minShare = 1e9;  // C*out / C*in of the worst yellow, over the look's chromaKept
};
YellowVerdict yellowVerdict(const imaging::CubeData& cube, const LookSummary& summary);

}  // namespace brimlux::assetgen
