// SPDX-License-Identifier: MIT
// Every named filter, the imaging layer's and the engine's aberration, binds the
// image handed to outputImage(input): its output lies over that image, not over
// the one the filter holds, and the filter is left as it was.
#include <filesystem>
#include <gtest/gtest.h>

#include "engine/AberrationFilter.h"
#include "platform/imaging/Filter.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

using namespace imaging;

/// A 2 x 2 x 2 identity cube as the colour-cube filter takes it.
Data identityCube() {
    auto bytes = std::make_shared<ByteBuffer>(8 * 4 * sizeof(float));
    float* f = reinterpret_cast<float*>(bytes->data());
    for (int b = 0, i = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r, ++i) {
                f[i * 4 + 0] = float(r), f[i * 4 + 1] = float(g), f[i * 4 + 2] = float(b), f[i * 4 + 3] = 1.f;
            }
    return bytes;
}

/// The photo effects read their cube from a strip asset: an identity strip of
/// dimension 2 for each, so they make an image here.
void writeIdentityStrips() {
    std::filesystem::create_directories(testAssetFolder() + "/strips");
    const auto strip = makeBitmap(4, 2, [](int x, int y) {
        return Rgba{uint8_t(x % 2 * 255), uint8_t(y * 255), uint8_t(x / 2 * 255), 255};
    });
    for (const char* name : {"effect-chrome", "effect-instant", "effect-fade", "effect-transfer", "effect-mono"})
        writeTestAsset(std::string("strips/") + name, *strip);
}

TEST(NamedFilters, OutputImageOfAnInputCoversThatInputAndLeavesTheFilter) {
    writeIdentityStrips();
    // Odd sizes and an origin away from zero, so an output laid over (0, 0) or
    // over the held image's size shows.
    const Image input = Image::fromBitmap(photoLike(33, 21, 3)).translated(5, 7);
    const IRect in = input.extent();
    const Image held = Image::fromBitmap(photoLike(64, 48, 4));

    struct Row {
        const char* name;
        FilterParameters parameters;  // beyond the defaults, so the filter makes an image
        IRect expected;               // the output's extent for `input`
    };
    const Image background = Image::fromBitmap(photoLike(33, 21, 5)).translated(5, 7);
    const Row rows[] = {
        {"CIColorCube", {{"inputCubeData", identityCube()}}, in},
        {"CIColorMatrix", {{"inputRVector", Vector::of(0.5, 0, 0, 0)}}, in},
        // The backdrop lies exactly under the input, so both blends cover it.
        {"CISourceAtopCompositing", {{kInputBackgroundImageKey, background}}, in},
        {"CILightenBlendMode", {{kInputBackgroundImageKey, background}}, in},
        {"CIUnsharpMask", {}, in},
        {"CIVignette", {{"inputIntensity", 0.5}}, in},
        // By design the scaled rectangle, rounded: origin and size times the scale.
        {"CILanczosScaleTransform", {{"inputScale", 0.5}}, IRect{3, 4, 17, 11}},
        {"CIPhotoEffectChrome", {}, in},
        {"CIPhotoEffectInstant", {}, in},
        {"CIPhotoEffectFade", {}, in},
        {"CIPhotoEffectTransfer", {}, in},
        {"CIPhotoEffectMono", {}, in},
        {"CIHueAdjust", {{"inputAngle", 1.0}}, in},
        {"CISepiaTone", {}, in},
        {"CIVibrance", {{"inputAmount", 0.5}}, in},
        {"CISharpenLuminance", {}, in},
        {"CIGammaAdjust", {{"inputPower", 0.8}}, in},
        {"CIExposureAdjust", {{"inputEV", 0.5}}, in},
        {"CIColorControls", {{"inputSaturation", 0.5}}, in},
        {"CIColorMonochrome", {}, in},
        {engine::AberrationFilter::kName, {{"inputBlur", 3.0}}, in},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<Filter> filter = std::string_view(row.name) == engine::AberrationFilter::kName
                                             ? std::make_shared<engine::AberrationFilter>()
                                             : Filter::named(row.name);
        ASSERT_TRUE(filter);
        for (const auto& [key, value] : row.parameters) {
            ASSERT_TRUE(filter->knowsKey(key)) << key;
            filter->setValue(key, value);
        }
        filter->setValue(kInputImageKey, held);
        const IRect heldExtent = filter->outputImage().extent();
        ASSERT_FALSE(heldExtent.empty());

        const Image out = filter->outputImage(input);
        ASSERT_TRUE(out);
        EXPECT_EQ(out.extent(), row.expected);
        EXPECT_EQ(std::get<Image>(filter->value(kInputImageKey)).node(), held.node());
        EXPECT_EQ(filter->outputImage().extent(), heldExtent);
    }
}

TEST(AberrationFilter, KnowsItsKeysAndRefusesUnusableValues) {
    engine::AberrationFilter filter;
    for (const char* key : {"inputImage", "inputSize", "inputSampleCount", "inputStart", "inputBlur"})
        EXPECT_TRUE(filter.knowsKey(key)) << key;
    EXPECT_FALSE(filter.knowsKey("inputVector"));
    EXPECT_FALSE(filter.outputImage());  // no input
    const Image input = Image::fromBitmap(photoLike(9, 7));
    EXPECT_TRUE(filter.outputImage(input));
    const std::pair<const char*, FilterValue> bad[] = {
        {"inputSampleCount", 0.0}, {"inputSampleCount", std::nan("")}, {"inputStart", 1.0},
        {"inputBlur", 1e12},       {"inputSize", Vector::of(-4, 3)},   {"inputSize", Vector::of(INFINITY, 3)},
    };
    for (const auto& [key, value] : bad) {
        auto copy = std::static_pointer_cast<engine::AberrationFilter>(filter.clone());
        copy->setValue(key, value);
        EXPECT_FALSE(copy->outputImage(input)) << key;
    }
}

}  // namespace
}  // namespace brimlux::test
