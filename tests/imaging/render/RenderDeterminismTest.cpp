// SPDX-License-Identifier: MIT
// A render gives the same bytes whatever the tile size or number of threads.
#include <gtest/gtest.h>

#include "platform/imaging/Kernel.h"
#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::test {
namespace {

using namespace imaging;

// Builds one picture out of many render stages and checks that its bytes depend neither on how the
// work is cut up nor on how many threads do it. The chain goes to a context both as whole bitmaps,
// with varied tile sizes, and as bands handed to a sink. Each result is compared byte for byte
// with a single render of the same chain, so a stage that reads too little around its tile shows
// up as a difference.
Image fullChain(const Image& photo, const Image& overlay) {
    auto fade = makeFilter("CIColorMatrix", makeFilter("CIVignette", photo, {{"inputIntensity", 0.5}})->outputImage(),
                           {{"inputAVector", Vector::of(0, 0, 0, 0.6)}});
    auto atop = makeFilter("CISourceAtopCompositing", fade->outputImage());
    atop->setValue(kInputBackgroundImageKey, photo);
    auto sharpen = makeFilter("CIUnsharpMask", atop->outputImage());
    const auto kernel =
        Kernel::fromSource("kernel vec4 chromaticAberrationFunction(sampler i, vec2 s, float n, float a, float b) { }");
    const Image sharpened = sharpen->outputImage();
    const IRect e = sharpened.extent();
    // The callback tells the renderer which part of the input an output rectangle needs, here 30
    // pixels more on each side. Were it smaller than the kernel's reach, results would change near
    // tile edges.
    const Image aberrated =
        kernel->apply(e, [](int, const IRect& r) { return r.outset(30); }, {sharpened, Vector::of(e.w, e.h), 40.0, 0.0, 9.0});
    auto scaled = makeFilter("CILanczosScaleTransform", overlay, {{"inputScale", 1.37}});
    auto lighten = makeFilter("CILightenBlendMode", scaled->outputImage().cropped(e));
    lighten->setValue(kInputBackgroundImageKey, aberrated);
    return lighten->outputImage();
}

TEST(RenderDeterminism, IdenticalBytesForEveryTileSizeAndThreadCount) {
    const Image chain = fullChain(Image::fromBitmap(photoLike(333, 251, 3)), Image::fromBitmap(photoLike(250, 250, 9)));
    // Tiles of 4096 are larger than the 333 by 251 picture, so the reference is rendered without
    // tile seams.
    const auto reference = deviceContext(4096, 1).createBitmap(chain, chain.extent());
    ASSERT_TRUE(reference);
    // Size 37 divides the width exactly (9 x 37 = 333), 16 and 100 leave narrower tiles at the
    // edge, and 512 covers the whole picture.
    for (int tile : {16, 37, 100, 512})
        for (int threads : {1, 2}) {
            const auto out = deviceContext(tile, threads).createBitmap(chain, chain.extent());
            EXPECT_TRUE(sameBytes(*reference, *out)) << "tile " << tile << ", threads " << threads;
        }
    // A sub-rectangle renders exactly the pixels the whole render has there.
    const auto part = deviceContext(64).createBitmap(chain, IRect{100, 50, 120, 80});
    // Rectangles count y upwards while bitmap rows run from the top down. The part spans y 50 to
    // 129, so its row 0 is row 251 - 50 - 80 = 121 of the reference and its row 79 is row 200.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(at(*part, x, y), at(*reference, 100 + x, 251 - 50 - 80 + y)) << x << "," << y;
}

TEST(RenderDeterminism, BandsArriveInOrderAndMatchAWholeRender) {
    const Image chain = fullChain(Image::fromBitmap(photoLike(301, 203, 5)), Image::fromBitmap(photoLike(120, 120, 6)));
    const auto whole = deviceContext().createBitmap(chain, chain.extent());
    for (int bandHeight : {7, 64, 203, 500})
        for (int threads : {1, 2}) {
            std::vector<int> firstRows;
            Bitmap joined(301, 203);
            const bool ok =
                deviceContext(0, threads).renderBands(chain, chain.extent(), bandHeight, [&](const Bitmap& band, int firstRow) {
                    firstRows.push_back(firstRow);
                    // The band is copied as one block, which needs its rows to be laid out like
                    // those of the joined bitmap. The sink takes no lock, so its calls must not
                    // overlap.
                    std::copy(band.data(), band.data() + band.byteSize(), joined.row(firstRow));
                    return true;
                });
            ASSERT_TRUE(ok);
            for (size_t i = 0; i < firstRows.size(); ++i) EXPECT_EQ(firstRows[i], int(i) * bandHeight);
            EXPECT_TRUE(sameBytes(joined, *whole)) << "bands of " << bandHeight << ", threads " << threads;
        }
    // A sink that refuses stops the render.
    int calls = 0;
    // The sink accepts two bands and refuses the third. 203 rows in bands of 20 would make 11
    // calls, so a count of 3 shows that none follows the refusal.
    EXPECT_FALSE(deviceContext().renderBands(chain, chain.extent(), 20, [&](const Bitmap&, int) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace brimlux::test
