// SPDX-License-Identifier: MIT
// A saved photo is rendered in bands that go straight to the encoder. Each band
// must hold exactly the pixels of the whole-photo render, whatever the band
// height, threads or kernel evaluation, and the rows kept between bands must
// grow with the photo's width and the aberration's reach, not its height.
#include <gtest/gtest.h>

#include "tests/engine/EngineSupport.h"

namespace brimlux::engine {
namespace {

using namespace imaging;
using test::photoLike;

Context bandContext(int threads) {
    ContextOptions o;
    o.workingSpace = WorkingSpace::deviceRGB;
    o.maxThreads = threads;
    return Context(o);
}

/// The bands of a streamed render, joined in the order they arrived.
Bitmap joinedBands(const Context& context, const Image& chain, int bandHeight, Context::BandStats* stats = nullptr) {
    const IRect e = chain.extent();
    Bitmap joined(e.w, e.h);
    int expectedRow = 0;
    const bool ok = context.renderBands(
        chain, e, bandHeight,
        [&](const Bitmap& band, int firstRow) {
            EXPECT_EQ(firstRow, expectedRow);
            expectedRow += band.height();
            std::copy(band.data(), band.data() + band.byteSize(), joined.row(firstRow));
            return true;
        },
        stats);
    EXPECT_TRUE(ok);
    EXPECT_EQ(expectedRow, e.h);
    return joined;
}

TEST(StreamedRender, BandsHoldExactlyTheWholeRendersPixels) {
    // Sizes that are multiples of neither the band height nor the SIMD width;
    // the aberration reaches about 20 pixels at the corners.
    const Image photo = Image::fromBitmap(photoLike(1001, 757, 17));
    struct Case {
        FilterType look;
        Dust dust;
        double intensity;
        KernelEvaluation evaluation;
        int threads, bandHeight;
    };
    const Case cases[] = {
        {FilterType::L5, Dust::D3, 0.85, KernelEvaluation::fast, 2, 16},
        {FilterType::L20, Dust::D1, 1.0, KernelEvaluation::fast, 1, 23},
        {FilterType::L7, Dust::D5, 1.0, KernelEvaluation::fast, 3, 1},
        {FilterType::L5, Dust::D1, 0.6, KernelEvaluation::literal, 2, 64},
    };
    for (const Case& c : cases) {
        auto manager = test::makeManager();
        manager->setAberrationEvaluation(c.evaluation);
        const Image chain = manager->filterChain(c.look, c.dust, photo, true, c.intensity);
        ASSERT_TRUE(chain);
        const auto whole = manager->context().createBitmap(chain, chain.extent());
        ASSERT_TRUE(whole);
        const Bitmap streamed = joinedBands(bandContext(c.threads), chain, c.bandHeight);
        EXPECT_TRUE(std::equal(whole->data(), whole->data() + whole->byteSize(), streamed.data()))
            << "look " << int(c.look) << ", " << c.threads << " threads, bands of " << c.bandHeight;
    }
}

TEST(StreamedRender, KeptRowsDoNotGrowWithThePhotosHeight) {
    auto manager = test::makeManager();
    const int w = 480, band = 16;
    for (int h : {360, 1440}) {
        const Image chain = manager->filterChain(FilterType::L5, Dust::D1, Image::fromBitmap(photoLike(w, h, 5)), true, 1.0);
        ASSERT_TRUE(chain);
        Context::BandStats stats;
        joinedBands(bandContext(2), chain, band, &stats);
        // Two inputs are kept (the sharpening's and the aberration's), each at
        // most a band, the aberration's reach, the sharpening's halo and the
        // rows computed ahead (16 at a time) high, plus up to 48 rows read no
        // more that go back together, and the width of the photo plus the
        // halos where the stripes meet.
        const int reach = 3 * FilterManager::aberrationBlur(w, h) + 4;
        const size_t rows = size_t(band + reach + 2 * 16 + 2 * 8 + 8 + 48);
        const size_t bound = 2 * rows * size_t(w + 2 * (reach + 40)) * 4 * sizeof(float);
        EXPECT_GT(stats.keptRowBytes, 0u) << h;
        EXPECT_LE(stats.keptRowBytes, bound) << h;
        if (h > 1000) {
            EXPECT_LT(stats.keptRowBytes, size_t(w) * size_t(h) * 4 * sizeof(float) / 4) << h;
        }
    }
}

TEST(StreamedRender, KeptRowsStopGrowingWithTheThreads) {
    // Each stripe keeps rows with the kernels' halos on both sides, so rows
    // grow with the stripes, which follow the threads only up to a bound:
    // a machine with many cores holds no more than one with that many.
    auto manager = test::makeManager();
    const int w = 2048, h = 96;
    const Image chain = manager->filterChain(FilterType::L5, Dust::D1, Image::fromBitmap(photoLike(w, h, 5)), true, 1.0);
    ASSERT_TRUE(chain);
    const Bitmap expected = joinedBands(bandContext(1), chain, 16);
    size_t kept[3] = {};
    const int threads[3] = {Context::kMaxStripes / 2, Context::kMaxStripes, 4 * Context::kMaxStripes};
    for (int i = 0; i < 3; ++i) {
        Context::BandStats stats;
        const Bitmap bands = joinedBands(bandContext(threads[i]), chain, 16, &stats);
        EXPECT_TRUE(std::equal(expected.data(), expected.data() + expected.byteSize(), bands.data())) << threads[i];
        kept[i] = stats.keptRowBytes;
    }
    EXPECT_LT(kept[0], kept[1]);  // more stripes, more halos
    EXPECT_EQ(kept[1], kept[2]);
}

}  // namespace
}  // namespace brimlux::engine
