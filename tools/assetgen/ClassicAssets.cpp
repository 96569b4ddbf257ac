// SPDX-License-Identifier: MIT
#include "tools/assetgen/ClassicAssets.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tbb/parallel_for.h>

#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/ColourScience.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/LookRecipe.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

/// The looks of the classic set that ship as strips (assets/strips): the five
/// photo effects and "colorLUT-2", which also ships as a lookup image.
constexpr const char* kStripLooks[] = {"effect-chrome",   "effect-instant", "effect-fade",
                                       "effect-transfer", "effect-mono",    "colorLUT-2"};

// Clamping first keeps the cast from wrapping: 1.2 gives 255, not a small number. The rest is
// rounded to the nearest step, so 0.5 becomes 127.5 and then 128.
uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

// Shared by the strip and the lookup image, which differ only in size and in the lattice function
// that says which linear colour a pixel stands for. The pixel then stores the look's answer to
// that colour, also linear, with full alpha.
imaging::Bitmap renderLattice(const LookTransform& look, int width, int height, Rgb (*lattice)(int, int)) {
    imaging::Bitmap image(width, height);
    // Rows run in parallel without locks because each writes only its own pixels and the look is
    // only read. A lattice function must therefore depend on nothing but x and y. The call returns
    // once all rows are done, so the image is complete when handed back.
    tbb::parallel_for(0, height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const Rgb out = linearLatticeAnswer(look, lattice(x, y));
            uint8_t* p = image.pixel(x, y);
            p[0] = toByte(out.r);
            p[1] = toByte(out.g);
            p[2] = toByte(out.b);
            p[3] = 255;
        }
    });
    return image;
}

// Red runs along x within a tile, green runs down y, and blue rises by one step from each tile to
// the next. At x = kCubeSize + 2, y = 1 the colour is two steps of red, one of green and one of
// blue.
Rgb stripLattice(int x, int y) {
    // Dividing by the size less one puts the last index at full 1.0, so pure black and pure white
    // are both lattice points.
    constexpr double step = 1.0 / (kCubeSize - 1);
    return {(x % kCubeSize) * step, y * step, (x / kCubeSize) * step};
}

// Classic dust: radii and widths in pixels of the 2048 texture. The raw kinds
// are laid over a photo pixel for pixel, so their grains are drawn at the size
// they show at; the fitted kinds are scaled to the photo and laid at half opacity.
constexpr int kClassicDustSize = 2048;

// Each entry becomes one file in the dust folder, named after its name field, so renaming an entry
// renames the asset. Groups and fields left out keep the defaults of their types, and those given
// have to follow the order in which the types declare them. Every entry has its own seed, which
// has to stay distinct when one is copied to start a new kind.
constexpr DustRecipe kClassicDust[] = {
    {.name = "dust-1",
     .character = "soft even dust: many small grains",
     .seed = 0xc1a55d0001,
     .specks = {.count = 1400,
                .minRadius = 1.0,
                .maxRadius = 3.2,
                .sizeSkew = 3,
                .minBrightness = 0.6,
                .maxBrightness = 1.0,
                .roughness = 0.2,
                .softness = 0.3}},
    {.name = "dust-2",
     .character = "hairs and lint across the frame",
     .seed = 0xc1a55d0002,
     .specks = {.count = 200,
                .minRadius = 0.8,
                .maxRadius = 2.2,
                .sizeSkew = 3,
                .minBrightness = 0.5,
                .maxBrightness = 0.9,
                .roughness = 0.2,
                .softness = 0.3},
     .hairs = {.count = 30,
               .minLength = 160,
               .maxLength = 700,
               .minWidth = 2.2,
               .maxWidth = 3.4,
               .curl = 1.3,
               .minBrightness = 0.75,
               .maxBrightness = 1.0},
     .fibres = {.count = 60,
                .minLength = 20,
                .maxLength = 120,
                .minWidth = 1.4,
                .maxWidth = 2.2,
                .curl = 1.6,
                .wiggle = 1.0,
                .minBrightness = 0.6,
                .maxBrightness = 0.95}},
    {.name = "dust-3",
     .character = "long vertical scratches of a worn print",
     .seed = 0xc1a55d0003,
     .specks = {.count = 150,
                .minRadius = 0.8,
                .maxRadius = 2.6,
                .sizeSkew = 3,
                .minBrightness = 0.5,
                .maxBrightness = 0.9,
                .roughness = 0.2,
                .softness = 0.35},
     .scratches = {.count = 24,
                   .minLength = 0.4,
                   .maxLength = 1.1,
                   .minWidth = 2.4,
                   .maxWidth = 3.8,
                   .minBrightness = 0.7,
                   .maxBrightness = 1.0,
                   .breakup = 0.3}},
    {.name = "dust-4",
     .character = "heavy clumped dust with stains",
     .seed = 0xc1a55d0004,
     .blotches = {.count = 26, .minRadius = 12, .maxRadius = 50, .minBrightness = 0.15, .maxBrightness = 0.35},
     .specks = {.count = 5000,
                .minRadius = 0.5,
                .maxRadius = 3.2,
                .sizeSkew = 3,
                .minBrightness = 0.35,
                .maxBrightness = 0.95,
                .roughness = 0.3,
                .softness = 0.4,
                .clusters = 16}},
    {.name = "dust-6",
     .character = "sparse bright specks, laid raw",
     .seed = 0xc1a55d0006,
     .specks = {.count = 500,
                .minRadius = 0.8,
                .maxRadius = 2.4,
                .sizeSkew = 3,
                .minBrightness = 0.45,
                .maxBrightness = 0.85,
                .roughness = 0.2,
                .softness = 0.3},
     .grit = {.count = 40,
              .minRadius = 2.0,
              .maxRadius = 4.0,
              .sizeSkew = 2,
              .minBrightness = 0.6,
              .maxBrightness = 0.9,
              .roughness = 0.3,
              .softness = 0.25}},
    {.name = "dust-7",
     .character = "grit and short fibres",
     .seed = 0xc1a55d0007,
     .grit = {.count = 260,
              .minRadius = 2.2,
              .maxRadius = 5.5,
              .sizeSkew = 2,
              .minBrightness = 0.65,
              .maxBrightness = 1.0,
              .roughness = 0.4,
              .softness = 0.25},
     .fibres = {.count = 50,
                .minLength = 15,
                .maxLength = 80,
                .minWidth = 1.3,
                .maxWidth = 2.0,
                .curl = 1.2,
                .wiggle = 0.8,
                .minBrightness = 0.6,
                .maxBrightness = 0.9}},
    {.name = "dust-8",
     .character = "old film: grains, a few hairs, scratches and stains",
     .seed = 0xc1a55d0008,
     .blotches = {.count = 10, .minRadius = 12, .maxRadius = 40, .minBrightness = 0.1, .maxBrightness = 0.25},
     .specks = {.count = 1500,
                .minRadius = 0.8,
                .maxRadius = 3.0,
                .sizeSkew = 3,
                .minBrightness = 0.45,
                .maxBrightness = 0.95,
                .roughness = 0.3,
                .softness = 0.35,
                .clusters = 6},
     .hairs = {.count = 8,
               .minLength = 120,
               .maxLength = 460,
               .minWidth = 1.8,
               .maxWidth = 2.8,
               .curl = 1.1,
               .minBrightness = 0.7,
               .maxBrightness = 1.0},
     .scratches = {.count = 8,
                   .minLength = 0.25,
                   .maxLength = 0.9,
                   .minWidth = 1.8,
                   .maxWidth = 2.8,
                   .minBrightness = 0.55,
                   .maxBrightness = 0.95,
                   .breakup = 0.45}},
    {.name = "dust-9",
     .character = "fine film grain all over, no debris",
     .seed = 0xc1a55d0009,
     .specks = {.count = 9000,
                .minRadius = 0.5,
                .maxRadius = 1.4,
                .sizeSkew = 4,
                .minBrightness = 0.3,
                .maxBrightness = 0.6,
                .roughness = 0.2,
                .softness = 0.5}},
    {.name = "dust-g",
     .character = "grain and a few fibres, laid raw or stretched over the whole photo",
     .seed = 0xc1a55d0010,
     .specks = {.count = 2600,
                .minRadius = 0.6,
                .maxRadius = 2.0,
                .sizeSkew = 3,
                .minBrightness = 0.35,
                .maxBrightness = 0.75,
                .roughness = 0.2,
                .softness = 0.4},
     .fibres = {.count = 12,
                .minLength = 18,
                .maxLength = 70,
                .minWidth = 1.2,
                .maxWidth = 1.9,
                .curl = 1.0,
                .wiggle = 0.5,
                .minBrightness = 0.55,
                .maxBrightness = 0.85}},
};

}  // namespace

// The look works on sRGB-encoded values while the lattice is linear, so the colour is encoded on
// the way in and decoded on the way out. Linear 0.214 reaches the look as about 0.5; if the look
// leaves it alone it returns as 0.214 and is stored as 55.
Rgb linearLatticeAnswer(const LookTransform& look, const Rgb& linear) {
    const Rgb device = look.apply({linearToSrgb(linear.r), linearToSrgb(linear.g), linearToSrgb(linear.b)});
    // A look may push a channel outside 0 to 1, so it is clamped before decoding, while it is
    // still in the encoded space.
    return {srgbToLinear(clamp01(device.r)), srgbToLinear(clamp01(device.g)), srgbToLinear(clamp01(device.b))};
}

// One square tile of kCubeSize pixels a side for each blue level, laid side by side, which makes
// the strip kCubeSize times as wide as it is high.
imaging::Bitmap renderClassicStrip(const LookTransform& look) {
    return renderLattice(look, kCubeSize * kCubeSize, kCubeSize, stripLattice);
}

// Takes its colours from lutLatticeColour, so the same look gives the same answers as in the
// strip, only arranged in a square.
imaging::Bitmap renderClassicLutImage(const LookTransform& look) {
    return renderLattice(look, kLutImageSize, kLutImageSize, lutLatticeColour);
}

// Writes the strips first, then the dust textures, and prints a line for each file once it is
// written. The first failure ends the run with 1 and leaves the files already written in place; 0
// means that everything was written.
int runClassicCommand(const CommandOptions& options) {
    // Returns a string by value in both cases, so the result depends neither on the options map
    // nor on the fallback text.
    const auto option = [&](const char* key, const char* fallback) {
        auto it = options.find(key);
        return it == options.end() ? std::string(fallback) : it->second;
    };
    const std::string looks = option("looks", "assets/classic");
    const std::string out = option("out", "assets");
    // Returns the exit code as well as printing, so that a caller can report and leave in one
    // statement.
    const auto fail = [](const std::string& message) {
        std::fprintf(stderr, "brimlux-assetgen: %s\n", message.c_str());
        return 1;
    };
    std::error_code ec;
    // The folders have to exist before the first write. Ones that are already there are not an
    // error, so the command can be run again over its own output.
    for (const char* sub : {"strips", "luts", "dust"}) std::filesystem::create_directories(out + "/" + sub, ec);
    for (const char* name : kStripLooks) {
        auto recipe = loadLookRecipe(looks, name);
        if (!recipe) return fail(recipe.error());
        // Built once per recipe and used for both images below, so the strip and the lookup image
        // come from the same transform.
        const LookTransform look(*recipe);
        const std::string strip = out + "/strips/" + name + ".png";
        if (Status s = writeAssetPng(renderClassicStrip(look), strip); !s) return fail(s.error());
        std::printf("%s  %s\n", strip.c_str(), recipe->character.c_str());
        // Compared as a string_view because name is a plain pointer, and == on two pointers would
        // compare addresses instead of letters.
        if (std::string_view(name) == "colorLUT-2") {
            // The dust chains read this name as a lookup image, the strip cube as a strip.
            const std::string lut = out + "/luts/" + name + ".png";
            if (Status s = writeAssetPng(renderClassicLutImage(look), lut); !s) return fail(s.error());
            std::printf("%s  the same cube as a lookup image\n", lut.c_str());
        }
    }
    // Textures are rendered and written one at a time, so only one of 2048 pixels a side has to be
    // held by this loop at once.
    for (const DustRecipe& recipe : kClassicDust) {
        // The name is turned into a std::string because a string_view can't be joined to one with
        // +.
        const std::string path = out + "/dust/" + std::string(recipe.name) + ".png";
        if (Status s = writeAssetPng(renderDustTexture(recipe, kClassicDustSize), path); !s) return fail(s.error());
        // A string_view need not end in a null, so its length is passed along, as the int that
        // printf expects for a precision.
        std::printf("%s  %.*s\n", path.c_str(), int(recipe.character.size()), recipe.character.data());
    }
    return 0;
}

}  // namespace brimlux::assetgen
