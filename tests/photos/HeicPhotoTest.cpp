// SPDX-License-Identifier: MIT
// Phone photos come as HEIC: they are indexed and served like JPEGs.
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <memory>

#include "platform/dispatch/RunLoop.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

/// Writes a `width` x `height` HEIC, red on the left half and blue on the
/// right; false when this machine's libheif has no HEVC encoder.
bool writeHeic(const std::string& path, int width, int height) {
    // The owners release the libheif objects on each early return. The context is declared first
    // and so is freed last, after the encoder and image.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok) return false;
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoderOwner(encoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* raw = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(raw, heif_image_release);
    // The plane has to exist before its pixels can be fetched; 8 is the number of bits per
    // channel.
    heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows may be padded, so the next one starts `stride` bytes on, not width * 3. For a
            // width of 128, x = 64 is the first blue pixel, at byte 192 of its row.
            uint8_t* p = pixels + y * stride + x * 3;
            const bool left = x < width / 2;
            p[0] = left ? 230 : 20, p[1] = 20, p[2] = left ? 20 : 230;
        }
    // A failed encode or write also gives false, and the test is then skipped.
    if (heif_context_encode_image(context.get(), image.get(), encoder, nullptr, nullptr).code != heif_error_Ok) return false;
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

TEST(HeicPhoto, IsIndexedAndServedUpright) {
    test::LibrarySandbox box;
    box.addJpeg("older.jpg", 40, 30, 1'500'000'000);
    if (!writeHeic(box.path("IMG_0001.HEIC"), 128, 96)) GTEST_SKIP() << "libheif has no HEVC encoder here";
    // Set after writing, and 100,000,000 seconds later than older.jpg, which puts the HEIC at the
    // front of the fetch.
    box.setModificationTime("IMG_0001.HEIC", 1'600'000'000);  // no EXIF: its file time counts

    LibraryOptions options = box.libraryOptions();
    auto library = PhotoLibrary::open(options);
    ASSERT_TRUE(library.ok()) << library.error();
    const FetchResult assets = (*library)->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    const Asset& heic = assets.front();  // the newer one
    EXPECT_EQ(heic.relativePath, "IMG_0001.HEIC");
    EXPECT_EQ(heic.mediaType, MediaType::image);
    EXPECT_EQ(heic.pixelWidth, 128);
    EXPECT_EQ(heic.pixelHeight, 96);

    dispatch::RunLoop loop;
    ImageManager manager(**library, {nullptr, box.scratch("thumbnails")});
    std::optional<imaging::Picture> got;
    bool done = false;
    ImageRequestOptions request;
    // This mode delivers only the final picture, so the first callback may set `done`. The
    // callback writes to locals, which stay alive because the loop below runs until it has been
    // called.
    request.deliveryMode = DeliveryMode::highQuality;
    request.resizeMode = ResizeMode::exact;
    manager.requestImage(heic, {64, 64}, ContentMode::aspectFit, request, [&](auto picture, const ImageResultInfo& info) {
        EXPECT_TRUE(info.error.empty()) << info.error;
        got = picture;
        done = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
    ASSERT_TRUE(got);
    // Fitting 128 x 96 into 64 x 64 scales by one half, giving 64 x 48.
    EXPECT_EQ(got->pixelWidth(), 64);
    EXPECT_EQ(got->pixelHeight(), 48);
    const imaging::Bitmap& pixels = *got->bitmap();
    // Columns 8 and 56 lie far from the colour border at 32, and 180 leaves room below the written
    // 230 for lossy encoding and scaling.
    EXPECT_GT(test::at(pixels, 8, 24).r, 180);   // red stays left
    EXPECT_GT(test::at(pixels, 56, 24).b, 180);  // blue stays right
}

}  // namespace
}  // namespace brimlux::photos
