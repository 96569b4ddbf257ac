// SPDX-License-Identifier: MIT
// Camera raw files in the library: each is a photo of its own beside its
// camera's JPEG, grids are served from its embedded preview, and the whole
// photo is developed from its data.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"
#include "tests/support/DngFixture.h"

namespace brimlux::photos {
namespace {

/// A 256 x 192 raw of grey light stored turned (shown 192 x 256), with a
/// blue 128 x 96 preview: which of the two answered shows in the colour.
test::DngLayout turnedGreyRawWithBluePreview() {
    test::DngLayout layout;
    layout.width = 256;
    layout.height = 192;
    layout.orientation = 6;
    layout.dateTime = "2021:03:04 05:06:07";
    layout.previewJpeg = imaging::encodeJpeg(*test::solid(128, 96, {20, 40, 230, 255})).value();
    layout.previewWidth = 128;
    layout.previewHeight = 96;
    return layout;
}

class RawPhoto : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeDng(box.path("IMG_0001.DNG"), turnedGreyRawWithBluePreview()));
        box.addJpeg("IMG_0001.JPG", 64, 48, 1'500'000'000);
        auto opened = PhotoLibrary::open(box.libraryOptions());
        ASSERT_TRUE(opened.ok()) << opened.error();
        library = std::move(opened).value();
    }

    test::LibrarySandbox box;
    std::unique_ptr<PhotoLibrary> library;
};

TEST_F(RawPhoto, AndItsJpegAreTwoPhotos) {
    const FetchResult assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    const Asset& raw = assets.front();  // taken later
    EXPECT_EQ(raw.relativePath, "IMG_0001.DNG");
    EXPECT_EQ(raw.mediaType, MediaType::image);
    EXPECT_EQ(raw.pixelWidth, 192);  // upright
    EXPECT_EQ(raw.pixelHeight, 256);
    EXPECT_EQ(raw.creationDate, 1614834367);  // 2021-03-04 05:06:07
    EXPECT_EQ(assets.back().relativePath, "IMG_0001.JPG");
}

TEST_F(RawPhoto, GridsUseThePreviewAndTheWholePhotoIsDeveloped) {
    const Asset raw = library->fetchAssets().front();
    ASSERT_EQ(raw.relativePath, "IMG_0001.DNG");
    struct Case {
        const char* what;
        PixelSize target;
        bool preview;
        PixelSize size;
    } cases[] = {
        {"a grid cell the preview covers", {64, 64}, true, {48, 64}},
        {"a cell larger than the preview", {200, 200}, false, {150, 200}},
        {"the whole photo", kMaximumSize, false, {192, 256}},
    };
    dispatch::RunLoop loop;
    ImageManager manager(*library, {nullptr, box.scratch("thumbnails")});
    // Asked twice: decoded, then from the thumbnail cache, which must still
    // say when it holds the camera's preview (the editor replaces that with
    // the developed photo).
    for (const Case& c : cases)
        for (const char* time : {"decoded", "cached"}) {
            SCOPED_TRACE(time);
            std::optional<imaging::Picture> got;
            ImageResultInfo info;
            bool done = false;
            ImageRequestOptions options;
            options.deliveryMode = DeliveryMode::highQuality;
            options.resizeMode = ResizeMode::exact;
            manager.requestImage(raw, c.target, ContentMode::aspectFit, options, [&](auto picture, const ImageResultInfo& i) {
                got = picture;
                info = i;
                done = true;
            });
            ASSERT_TRUE(loop.runUntil([&] { return done; })) << c.what;
            dispatch::waitForGlobalQueue();  // the thumbnail is stored after it is shown
            ASSERT_TRUE(got) << c.what << ": " << info.error;
            EXPECT_EQ(info.embeddedPreview, c.preview) << c.what;
            EXPECT_EQ(got->pixelWidth(), c.size.width) << c.what;
            EXPECT_EQ(got->pixelHeight(), c.size.height) << c.what;
            const test::Rgba centre = test::at(*got->bitmap(), got->pixelWidth() / 2, got->pixelHeight() / 2);
            if (c.preview) {
                EXPECT_TRUE(centre.b > 200 && centre.r < 60) << c.what << ": not the camera's preview";
            } else {
                EXPECT_LT(std::abs(int(centre.b) - int(centre.r)), 8) << c.what << ": not developed from the raw data";
            }
        }
}

}  // namespace
}  // namespace brimlux::photos
