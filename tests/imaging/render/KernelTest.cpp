// SPDX-License-Identifier: MIT
// The kernel facility and the chromatic aberration kernel.
#include <filesystem>
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include "platform/imaging/Kernel.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/kernels/ChromaticAberration.h"
#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::test {
namespace {

using namespace imaging;

constexpr const char* kAberration =
    "kernel vec4 chromaticAberrationFunction(sampler image, vec2 size, float sampleCount, float start, float blur)"
    " { return sample(image, samplerCoord(image)); }";

TEST(Kernel, CompilesOnlyWellFormedKnownDeclarations) {
    EXPECT_TRUE(Kernel::fromSource(kAberration));
    const char* bad[] = {
        "",
        "kernel vec4 chromaticAberrationFunction(sampler image, vec2 size, float sampleCount, float start, float blur)",
        "kernel vec4 unknownFunction(sampler image) { return sample(image, samplerCoord(image)); }",
        "kernel vec4 chromaticAberrationFunction(sampler image, vec2 size) { return vec4(0.0); }",
        "kernel vec4 chromaticAberrationFunction(sampler image, vec3 size, float a, float b, float c) { }",
        "vec4 chromaticAberrationFunction(sampler image, vec2 size, float a, float b, float c) { }",
    };
    for (const char* text : bad) EXPECT_FALSE(Kernel::fromSource(text)) << text;
}

struct AberrationRun {
    KernelEvaluation evaluation = KernelEvaluation::literal;
    float sampleCount = 40, start = 0, blur = 5;
    Vector size = Vector::of(0, 0);
};

Image aberrated(const Image& image, const AberrationRun& run, int halo) {
    const Vector size = run.size.x > 0 ? run.size : Vector::of(image.extent().w, image.extent().h);
    const auto kernel = Kernel::fromSource(kAberration, run.evaluation);
    return kernel->apply(image.extent(), [halo](int, const IRect& r) { return r.outset(halo); },
                         {image, size, double(run.sampleCount), double(run.start), double(run.blur)});
}

BitmapPtr aberrate(const BitmapPtr& input, const AberrationRun& run, int halo = 40) {
    return render(deviceContext(64), aberrated(Image::fromBitmap(input), run, halo));
}

/// A centre crop of a real photograph from Debian's wallpapers when they are
/// installed, else the generated photo-like picture.
BitmapPtr realPhoto(int w, int h) {
    namespace fs = std::filesystem;
    for (const char* path : {"/usr/share/wallpapers/EveningGlow/contents/images/1600x1200.jpg",
                             "/usr/share/wallpapers/Path/contents/images/1600x1200.jpg",
                             "/usr/share/wallpapers/Autumn/contents/images/1600x1200.jpg"}) {
        if (!fs::exists(path)) continue;
        auto decoded = decodeImageFile(path);
        if (!decoded || decoded->bitmap->width() < w || decoded->bitmap->height() < h) continue;
        const Bitmap& b = *decoded->bitmap;
        const int x0 = (b.width() - w) / 2, y0 = (b.height() - h) / 2;
        return makeBitmap(w, h, [&](int x, int y) {
            const uint8_t* p = b.row(y0 + y) + size_t(x0 + x) * 4;
            return Rgba{p[0], p[1], p[2], p[3]};
        });
    }
    return photoLike(w, h, 11);
}

TEST(Aberration, CentreKeepsItsColourAndAlphaBecomesOne) {
    // Odd size: pixel (20, 15) has its centre exactly at the centre of 41 × 31.
    const auto input = makeBitmap(41, 31, [](int x, int y) { return Rgba{uint8_t(x * 6), uint8_t(y * 8), 77, 128}; });
    const auto out = aberrate(input, {});
    const Rgba centre = at(*out, 20, 15);
    // The stored (premultiplied) colour is kept; only alpha changes.
    EXPECT_EQ(centre.r, 20 * 6);
    EXPECT_EQ(centre.g, 15 * 8);
    EXPECT_EQ(centre.a, 255);
    for (int y = 0; y < out->height(); ++y)
        for (int x = 0; x < out->width(); ++x) ASSERT_EQ(at(*out, x, y).a, 255);
}

TEST(Aberration, ZeroBlurLeavesTheImage) {
    const auto input = photoLike(37, 29);
    EXPECT_TRUE(sameBytes(*aberrate(input, {.blur = 0}), *input));
}

TEST(Aberration, StrengthGrowsFromTheCentreAndBlueMovesFarthest) {
    // A bright vertical line right of centre; with the effect on, the smear pulls
    // each channel's copy of the line outwards by 1, 1.5 and 2 smear units.
    const auto input = makeBitmap(201, 21, [](int x, int) {
        const uint8_t v = x == 150 ? 255 : 0;
        return Rgba{v, v, v, 255};
    });
    const auto out = aberrate(input, {.blur = 8});
    // Pixel 150 is halfway to the right edge: s = 0.5, smear unit 4 px. The line
    // shows up at 150 + 4..8 (red), + 6..10 (green), + 8..12 (blue).
    auto brightest = [&](int channel) {
        int best = 0, bestX = 0;
        for (int x = 100; x < 201; ++x) {
            const Rgba p = at(*out, x, 10);
            const int v = channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            if (v > best) best = v, bestX = x;
        }
        return bestX;
    };
    EXPECT_GT(brightest(0), 150);
    EXPECT_GT(brightest(1), brightest(0));
    EXPECT_GT(brightest(2), brightest(1));
    EXPECT_LE(brightest(2), 163);
}

TEST(Aberration, FastEvaluationStaysWithinOneLevelOfTheLiteralKernel) {
    const auto input = photoLike(300, 200, 7);
    for (float blur : {3.f, 7.f, 28.f}) {
        const auto literal = aberrate(input, {.evaluation = KernelEvaluation::literal, .blur = blur}, 100);
        const auto fast = aberrate(input, {.evaluation = KernelEvaluation::fast, .blur = blur}, 100);
        EXPECT_LE(maxDifference(*literal, *fast), 1) << "blur " << blur;
    }
    // Settings the shared-position scheme does not cover are summed cell by cell.
    const auto a = aberrate(input, {.evaluation = KernelEvaluation::literal, .sampleCount = 8, .start = 0.35f, .blur = 20});
    const auto b = aberrate(input, {.evaluation = KernelEvaluation::fast, .sampleCount = 8, .start = 0.35f, .blur = 20});
    EXPECT_LE(maxDifference(*a, *b), 1);
}

TEST(Aberration, FastEvaluationMatchesTheLiteralKernelOnPhotosAndHardEdges) {
    // Black and white squares, offset per channel: every sample line crosses
    // full-swing edges in both directions.
    const auto squares = makeBitmap(257, 131, [](int x, int y) {
        auto on = [&](int shift) { return uint8_t(((x + shift) / 7 + (y + shift) / 5) % 2 ? 255 : 0); };
        return Rgba{on(0), on(3), on(6), 255};
    });
    // One-pixel lines through the centre and across it, on white.
    const auto lines = makeBitmap(199, 151, [](int x, int y) {
        const bool line = x % 16 == 0 || y % 16 == 0 || std::abs((x - 99) - (y - 75)) < 1;
        return line ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    });
    struct Case {
        const char* name;
        Image input;
        float blur;
        int tileSize;
    };
    const Image photo = Image::fromBitmap(realPhoto(517, 389));
    // Sharpened squares overshoot below 0 and above 1, as the chain's input does.
    const Image sharpened =
        makeFilter("CIUnsharpMask", Image::fromBitmap(squares), {{"inputRadius", 2.5}, {"inputIntensity", 0.5}})->outputImage();
    const Case cases[] = {
        {"photo, the full-size smear, small tiles", photo, 28, 64},
        {"photo, a preview's smear, one tile", photo, 3, 512},
        {"photo, odd tiles", photo, 11, 97},
        {"squares", Image::fromBitmap(squares), 28, 64},
        {"sharpened squares", sharpened, 28, 48},
        {"lines", Image::fromBitmap(lines), 7, 33},
        {"lines, the full-size smear", Image::fromBitmap(lines), 28, 512},
    };
    for (const Case& c : cases) {
        const int halo = int(std::ceil(c.blur * 3)) + 2;
        const auto literal = render(deviceContext(c.tileSize),
                                    aberrated(c.input, {.evaluation = KernelEvaluation::literal, .blur = c.blur}, halo));
        const auto fast =
            render(deviceContext(c.tileSize), aberrated(c.input, {.evaluation = KernelEvaluation::fast, .blur = c.blur}, halo));
        ASSERT_TRUE(literal && fast) << c.name;
        EXPECT_LE(maxDifference(*literal, *fast), 1) << c.name;
    }
}

/// A tile holding `bitmap`'s colours scaled to lo .. hi (beyond 0 .. 1 like a
/// sharpened image's) over `rect`, whose size is the bitmap's.
Tile tileOf(const Bitmap& bitmap, IRect rect, float lo = 0.f, float hi = 1.f) {
    Tile t(rect);
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x)
            for (int c = 0; c < 4; ++c)
                t.row(c, rect.y + y)[x] = lo + (hi - lo) * float(bitmap.row(rect.h - 1 - y)[size_t(x) * 4 + size_t(c)]) / 255.f;
    return t;
}

TEST(Aberration, FastEvaluationAgreesWithTheLiteralSamplesInFloat) {
    // Where the lines are short (a preview's smear, the middle of a photo) the
    // samples are summed cell by cell in closed form: the literal sum up to
    // float rounding, far inside a level. Longer lines are sampled on fixed
    // point, which keeps within half a level. Compared as floats, so an error
    // that would still round to the same byte shows too.
    const auto squares = makeBitmap(203, 151, [](int x, int y) {
        auto on = [&](int shift) { return uint8_t(((x + shift) / 3 + (y + shift) / 4) % 2 ? 255 : 0); };
        return Rgba{on(0), on(1), on(2), 255};
    });
    const auto photo = realPhoto(203, 151);
    struct Case {
        const char* name;
        const Bitmap* input;
        IRect rect;  // of the input tile, which is also the rectangle computed
        float sampleCount, start, blur, lo, hi;
        double tolerance;
    };
    const Case cases[] = {
        {"photo, a preview's smear", photo.get(), {0, 0, 203, 151}, 40, 0, 7, 0, 1, 1e-4},
        {"squares, a preview's smear", squares.get(), {0, 0, 203, 151}, 40, 0, 7, 0, 1, 1e-4},
        {"overshooting squares, away from the origin", squares.get(), {37, -20, 203, 151}, 40, 0, 4, -0.3f, 1.4f, 1e-4},
        {"odd sample count and a start", squares.get(), {0, 0, 203, 151}, 7, 0.35f, 9, 0, 1, 1e-4},
        {"fractional sample count", photo.get(), {0, 0, 203, 151}, 40.5f, 0, 6, 0, 1, 1e-4},
        {"negative smear", squares.get(), {0, 0, 203, 151}, 40, 0, -5, 0, 1, 1e-4},
        {"one sample", photo.get(), {0, 0, 203, 151}, 1, 0, 12, 0, 1, 1e-4},
        {"squares, the full-size smear", squares.get(), {0, 0, 203, 151}, 40, 0, 28, 0, 1, 0.5 / 255},
        {"photo, the full-size smear", photo.get(), {0, 0, 203, 151}, 40, 0, 28, 0, 1, 0.5 / 255},
    };
    for (const Case& c : cases) {
        const Tile input = tileOf(*c.input, c.rect, c.lo, c.hi);
        // The photo's size as the kernel measures it: the centre of the tile
        // only when the tile starts at the origin.
        const Vector size = Vector::of(c.rect.w, c.rect.h);
        Tile literal(c.rect), fast(c.rect);
        KernelTileArgs args{{&input}, {size}, {c.sampleCount, c.start, c.blur}, c.rect, &literal};
        chromaticAberrationLiteral(args);
        args.out = &fast;
        chromaticAberrationFast(args);
        double worst = 0;
        for (int ch = 0; ch < 4; ++ch)
            for (int y = c.rect.y; y < c.rect.top(); ++y)
                for (int x = 0; x < c.rect.w; ++x) {
                    const double d = std::fabs(double(literal.row(ch, y)[x]) - double(fast.row(ch, y)[x]));
                    ASSERT_TRUE(d <= c.tolerance) << c.name << ": channel " << ch << " at " << x << ", " << y << " off by " << d;
                    worst = std::max(worst, d);
                }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST(Aberration, FastEvaluationGivesTheSameBytesOnEveryTargetWithFusedMultiplyAdd) {
    // The kernel's path may be picked by measuring which is fastest, so the
    // targets it picks among must agree to the byte.
    std::vector<int64_t> targets;
    for (int64_t t : hwy::SupportedAndGeneratedTargets())
        if (t & (HWY_AVX3_DL | HWY_AVX3 | HWY_AVX2)) targets.push_back(t);
    if (targets.size() < 2) GTEST_SKIP() << "fewer than two such targets on this machine";
    // Whatever was measured fastest is one of them.
    const int64_t chosen = aberrationSampledTarget();
    EXPECT_TRUE(std::find(targets.begin(), targets.end(), chosen) != targets.end()) << hwy::TargetName(chosen);
    const auto input = realPhoto(333, 250);
    // Long lines (the sampled way), short ones (cells), and an edge-heavy small photo.
    struct Case {
        BitmapPtr input;
        int blur;
    } cases[] = {{input, 24}, {input, 3}, {photoLike(61, 47, 5), 9}};
    for (const Case& c : cases) {
        BitmapPtr first;
        for (int64_t t : targets) {
            hwy::SetSupportedTargetsForTest(t);
            holdAberrationSampledTarget(t);
            const auto out = aberrate(c.input, {.evaluation = KernelEvaluation::fast, .blur = float(c.blur)}, 3 * c.blur + 6);
            holdAberrationSampledTarget(0);
            hwy::SetSupportedTargetsForTest(0);
            ASSERT_TRUE(out);
            if (!first) {
                first = out;
                continue;
            }
            EXPECT_TRUE(std::equal(first->data(), first->data() + first->byteSize(), out->data()))
                << hwy::TargetName(t) << " against " << hwy::TargetName(targets.front()) << ", blur " << c.blur;
        }
    }
}

}  // namespace
}  // namespace brimlux::test
