// SPDX-License-Identifier: MIT
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using imaging::Orientation;
using imaging::Picture;

// One call of a result handler, kept so that tests can check the number and order of calls.
struct Delivery {
    std::optional<Picture> picture;
    ImageResultInfo info;
};

/// A library with one 400 x 300 JPEG stored turned (shown 300 x 400): red on
/// its stored left half, blue on the right, so upright it is red above blue.
class ImageRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are the pixels as stored, 400 wide with the border at x = 200. Code that ignored
        // the orientation would show the colours side by side and swap width and height.
        auto halves = test::makeBitmap(400, 300, [](int x, int) {
            return x < 200 ? test::Rgba{230, 20, 20, 255} : test::Rgba{20, 20, 230, 255};
        });
        imaging::JpegEncodeOptions encode;
        encode.orientation = Orientation::right;
        auto bytes = imaging::encodeJpeg(*halves, encode);
        box.write("turned.jpg", std::string(bytes->begin(), bytes->end()));
        LibraryOptions options = box.libraryOptions();
        auto opened = PhotoLibrary::open(options);
        ASSERT_TRUE(opened.ok()) << opened.error();
        library = std::move(opened).value();
        ASSERT_EQ(library->fetchAssets().size(), 1u);
        // A copy from the first scan. Tests that later change the file go on using it without a
        // rescan, so the manager must cope with an Asset that is out of date.
        asset = library->fetchAssets().front();
    }

    // Managers made with the same cache name share a thumbnail folder, so one can be served what
    // another stored. Pass a name of its own where a test needs an empty cache.
    std::unique_ptr<ImageManager> makeManager(std::shared_ptr<AssetSource> source = nullptr,
                                              const std::string& cache = "thumbnails") {
        return std::make_unique<ImageManager>(*library, ImageManagerOptions{source, box.scratch(cache)});
    }

    /// Runs one request to its final result (or cancellation) and returns every delivery.
    std::vector<Delivery> request(ImageManager& manager, PixelSize target, ContentMode mode, ImageRequestOptions options,
                                  const Asset* which = nullptr) {
        // Collects deliveries until one is not degraded; failures and cancellations count as final
        // too. The handler refers to this local list, hence the wait. If the wait fails, the list
        // may be empty or end with a degraded picture.
        std::vector<Delivery> got;
        manager.requestImage(which ? *which : asset, target, mode, options,
                             [&](std::optional<Picture> p, const ImageResultInfo& i) {
                                 got.push_back({p, i});
                             });
        EXPECT_TRUE(loop.runUntil([&] { return !got.empty() && !got.back().info.degraded; }));
        return got;
    }

    // The sandbox is declared first so that it outlives the library opened on it. Managers are
    // locals of the tests and are gone before these members are destroyed.
    test::LibrarySandbox box;
    dispatch::RunLoop loop;
    std::unique_ptr<PhotoLibrary> library;
    Asset asset;
};

TEST_F(ImageRequestTest, SizesForFitAndFillWithOrientationApplied) {
    struct Case {
        const char* name;
        PixelSize target;
        ContentMode mode;
        ResizeMode resize;
        PixelSize expected;
    };
    // Sizes follow from the upright 300 x 400. Fit takes the smaller ratio: 100/400 gives 75 x
    // 100. Fill takes the larger: 100/300 gives 100 x 133, and 200/300 gives 200 x 267, rounded to
    // the nearest pixel. A filled picture is not cropped to the target, and the scale stops at 1.
    const Case cases[] = {
        {"fit", {100, 100}, ContentMode::aspectFit, ResizeMode::exact, {75, 100}},
        {"fill", {100, 100}, ContentMode::aspectFill, ResizeMode::exact, {100, 133}},
        {"fill wide", {200, 60}, ContentMode::aspectFill, ResizeMode::exact, {200, 267}},
        {"never enlarged", {1000, 1000}, ContentMode::aspectFit, ResizeMode::exact, {300, 400}},
        {"maximum size", kMaximumSize, ContentMode::aspectFit, ResizeMode::fast, {300, 400}},
        // Not resized: the thumbnail kept for the grid covers 50 x 50 and comes as it is.
        {"no resizing", {50, 50}, ContentMode::aspectFit, ResizeMode::none, {96, 128}},
        {"no resizing, maximum size", kMaximumSize, ContentMode::aspectFit, ResizeMode::none, {300, 400}},
    };
    // Shared by the cases, so a thumbnail stored for one may serve the next; the sizes must hold
    // either way.
    auto manager = makeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRequestOptions options;
        options.deliveryMode = DeliveryMode::highQuality;
        options.resizeMode = c.resize;
        const auto got = request(*manager, c.target, c.mode, options);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0].picture) << got[0].info.error;
        const Picture& p = *got[0].picture;
        EXPECT_EQ(p.orientation(), Orientation::up);
        EXPECT_EQ((PixelSize{p.pixelWidth(), p.pixelHeight()}), c.expected);
        // One fifth and four fifths of the height lie well clear of the colour border in the
        // middle. In the 75 x 100 picture these are rows 20 and 80.
        const auto top = test::at(*p.bitmap(), p.pixelWidth() / 2, p.pixelHeight() / 5);
        const auto bottom = test::at(*p.bitmap(), p.pixelWidth() / 2, p.pixelHeight() * 4 / 5);
        EXPECT_GT(top.r, 150);
        EXPECT_LT(top.b, 100);
        EXPECT_GT(bottom.b, 150);
        EXPECT_LT(bottom.r, 100);
    }
}

TEST_F(ImageRequestTest, OpportunisticDeliversDegradedThenFinalAndHighQualityOnlyFinal) {
    struct Case {
        DeliveryMode mode;
        std::vector<bool> degradedSequence;
    };
    // The second case finds the thumbnails of the first in the shared cache folder, and still must
    // not show one as a degraded step.
    for (const Case& c : {Case{DeliveryMode::opportunistic, {true, false}}, Case{DeliveryMode::highQuality, {false}}}) {
        auto manager = makeManager();
        ImageRequestOptions options;
        options.deliveryMode = c.mode;
        options.resizeMode = ResizeMode::exact;
        const auto got = request(*manager, {300, 400}, ContentMode::aspectFit, options);
        std::vector<bool> degraded;
        for (const Delivery& d : got) {
            ASSERT_TRUE(d.picture);
            degraded.push_back(d.info.degraded);
        }
        EXPECT_EQ(degraded, c.degradedSequence);
        // For opportunistic delivery the first picture may be at most 75 wide, since 75 * 4 = 300,
        // a quarter of the final width. For high quality the first is also the last and may have
        // the full 300.
        EXPECT_LT(got.front().picture->pixelWidth() * (c.mode == DeliveryMode::opportunistic ? 4 : 1), 301);
        EXPECT_EQ(got.back().picture->pixelWidth(), 300);
    }
}

TEST_F(ImageRequestTest, LargeCellsAreServedFromTheCachesLargerSizes) {
    // A grid cell of a big window on a dense screen wants more than 256 pixels:
    // the x-large size of the shared cache holds as much (this photo is 400
    // pixels high; xx-large is for more).
    auto manager = makeManager();
    const std::string photo = library->absolutePath(asset);
    struct Case {
        int side;
        ThumbnailFlavor flavor;
    };
    // 200 is within the 256 pixels of the large size and 470 is beyond it, which calls for the
    // next size up.
    for (const Case& c : {Case{200, ThumbnailFlavor::large}, Case{470, ThumbnailFlavor::xLarge}}) {
        SCOPED_TRACE(c.side);
        ImageRequestOptions options;
        options.deliveryMode = DeliveryMode::highQuality;
        const auto got = request(*manager, {c.side, c.side}, ContentMode::aspectFit, options);
        ASSERT_TRUE(got.back().picture);
        const int longSide = std::max(got.back().picture->pixelWidth(), got.back().picture->pixelHeight());
        // The photo's long side of 400 caps what can be asked: the 470 case needs min(470, 400) =
        // 400 pixels, the other 200. The resize mode is left at its default, so a larger picture
        // is accepted.
        EXPECT_GE(longSide, std::min(c.side, std::max(asset.pixelWidth, asset.pixelHeight)));
        // Stored just after it is shown.
        const std::string thumb = manager->thumbnailCache().thumbnailPath(photo, c.flavor);
        // Polls for up to 10 seconds, 1000 times 10 ms, because the file may appear some time
        // after the result.
        for (int i = 0; i < 1000 && !std::filesystem::exists(thumb); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(std::filesystem::exists(thumb)) << thumb;
        EXPECT_NE(thumb.find(c.flavor == ThumbnailFlavor::xLarge ? "/x-large/" : "/large/"), std::string::npos);
    }
}

TEST_F(ImageRequestTest, ThumbnailsGoToTheSharedCacheAndAreRegeneratedWhenTheFileChanges) {
    auto manager = makeManager();
    const std::string photo = library->absolutePath(asset);
    // A 100 x 100 request fits the normal size of 128, so this is the file it should leave behind.
    const std::string thumb = manager->thumbnailCache().thumbnailPath(photo, ThumbnailFlavor::normal);
    ImageRequestOptions options;
    options.deliveryMode = DeliveryMode::highQuality;
    ASSERT_TRUE(request(*manager, {100, 100}, ContentMode::aspectFit, options).back().picture);
    dispatch::waitForGlobalQueue();  // stored just after it is shown
    ASSERT_TRUE(std::filesystem::exists(thumb));
    const std::string png = imaging::readWholeFile(thumb).value();
    const auto texts = pngTextChunks(png);
    EXPECT_EQ(texts.at("Thumb::URI"), "file://" + photo);
    // Read from the photo itself: the whole seconds must match the thumbnail's text, and the size
    // and full nanosecond time go into store() below.
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    // Thumb::MTime holds whole seconds, so the nanoseconds are left out here.
    EXPECT_EQ(texts.at("Thumb::MTime"), std::to_string(st.st_mtim.tv_sec));
    auto decoded = imaging::decodeImageFile(thumb);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->bitmap->width(), 96);  // upright, fit in 128
    EXPECT_EQ(decoded->bitmap->height(), 128);

    // Served from the cache: a green stand-in there comes back.
    ASSERT_TRUE(manager->thumbnailCache()
                    .store(photo, ThumbnailFlavor::normal, *test::solid(96, 128, {0, 255, 0, 255}), st.st_size,
                           int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec)
                    .ok());
    auto cached = request(*manager, {100, 100}, ContentMode::aspectFit, options).back();
    ASSERT_TRUE(cached.picture);
    EXPECT_EQ(test::at(*cached.picture->bitmap(), 10, 10).g, 255);

    // The photo changed: the stand-in no longer matches its modification time.
    box.setModificationTime("turned.jpg", 1'700'000'000);
    // The same Asset is used and no rescan runs, so the change has to be noticed from the file's
    // own time.
    auto fresh = request(*manager, {100, 100}, ContentMode::aspectFit, options).back();
    ASSERT_TRUE(fresh.picture);
    dispatch::waitForGlobalQueue();
    EXPECT_GT(test::at(*fresh.picture->bitmap(), 40, 10).r, 150);
    EXPECT_EQ(pngTextChunks(imaging::readWholeFile(thumb).value()).at("Thumb::MTime"), "1700000000");
}

TEST_F(ImageRequestTest, SimulatedDownloadReportsProgressAndHonoursStopFailureAndNetworkSetting) {
    struct Case {
        const char* name;
        bool network;
        // -1 means no failure. With 3 of 4 steps, reports for 0.25 and 0.5 arrive and the third
        // step fails without one.
        int failAfter;
        double stopAt;  // the progress handler sets stop at this progress (never when > 1)
        std::vector<double> expectedProgress;
        bool image, cancelled, inCloud;
    };
    const Case cases[] = {
        {"completes", true, -1, 2.0, {0.25, 0.5, 0.75, 1.0}, true, false, false},
        {"stopped by the handler", true, -1, 0.5, {0.25, 0.5}, false, true, false},
        {"download fails", true, 3, 2.0, {0.25, 0.5}, false, false, false},
        {"network not allowed", false, -1, 2.0, {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache of its own: what an earlier case stored would answer it.
        auto manager =
            makeManager(makeSlowAssetSource({4, std::chrono::milliseconds(5), c.failAfter}), std::string("cache-") + c.name);
        std::vector<double> progress;  // written on the worker, read after the final result
        ImageRequestOptions options;
        options.deliveryMode = DeliveryMode::opportunistic;
        options.networkAccessAllowed = c.network;
        options.progressHandler = [&](double p, bool& stop) {
            progress.push_back(p);
            // The handler answers through this reference. With stopAt 0.5 the second report sets
            // it, and no report for 0.75 may follow.
            stop = p >= c.stopAt;
        };
        const auto got = request(*manager, {300, 400}, ContentMode::aspectFit, options);
        // The cache is empty and the source keeps no previews, so even opportunistic delivery has
        // no degraded picture to offer.
        ASSERT_EQ(got.size(), 1u);  // nothing local to show first
        EXPECT_EQ(bool(got[0].picture), c.image) << got[0].info.error;
        EXPECT_EQ(got[0].info.cancelled, c.cancelled);
        EXPECT_EQ(got[0].info.inCloud, c.inCloud);
        // A cancellation is not an error. A refused network is: that result carries both a message
        // and inCloud.
        EXPECT_EQ(got[0].info.error.empty(), c.image || c.cancelled);
        EXPECT_EQ(progress, c.expectedProgress);
    }
}

TEST_F(ImageRequestTest, PreviewsKeptOnTheMachineNeedNoDownloadButThePhotoDoes) {
    photos::SimulatedDownload download{4, std::chrono::milliseconds(5), -1};
    // The one difference from the downloads in the test above: small pictures can be had without
    // the network, while the photo itself cannot.
    download.previewsOnDevice = true;
    auto manager = makeManager(makeSlowAssetSource(download));
    int progressReports = 0;
    ImageRequestOptions options;  // no network
    options.progressHandler = [&](double, bool&) { ++progressReports; };
    // 100 x 100 is small enough for a kept preview, so the final result needs no download.
    const auto preview = request(*manager, {100, 100}, ContentMode::aspectFit, options);
    ASSERT_FALSE(preview.empty());
    EXPECT_TRUE(preview.back().picture) << preview.back().info.error;
    EXPECT_EQ(progressReports, 0);

    // The photo itself: at most the kept preview, marked degraded, then nothing without network.
    options.resizeMode = ResizeMode::none;
    const auto photo = request(*manager, kMaximumSize, ContentMode::aspectFit, options);
    ASSERT_FALSE(photo.empty());
    // Checks all deliveries but the last, which is judged below. Writing i + 1 < size() keeps the
    // unsigned count from wrapping.
    for (size_t i = 0; i + 1 < photo.size(); ++i) EXPECT_TRUE(photo[i].info.degraded);
    EXPECT_FALSE(photo.back().picture);
    EXPECT_TRUE(photo.back().info.inCloud);
    // Still 0 after both requests: no download was even begun.
    EXPECT_EQ(progressReports, 0);
}

TEST_F(ImageRequestTest, RequestIdsAreNeverReusedByAnotherManager) {
    // A grid cell may hold the id of a request of a manager that is gone (the
    // folder changed); cancelling it must not cancel a request of the new one.
    auto first = makeManager();
    const auto old = first->requestImage(asset, {64, 64}, ContentMode::aspectFit, {}, [](auto, const auto&) {});
    // Destroyed without waiting for the request, as when the folder changes under an open grid.
    first.reset();
    // Hands out whatever the first manager had queued, so nothing of it is left when the second
    // request runs.
    loop.drain();
    auto second = makeManager();
    std::vector<Delivery> got;
    const auto fresh = second->requestImage(asset, {64, 64}, ContentMode::aspectFit, {},
                                            [&](std::optional<Picture> p, const ImageResultInfo& i) {
                                                got.push_back({p, i});
                                            });
    EXPECT_NE(fresh, old);
    // Cancelled before the loop runs, while the new request is still pending. If ids started over
    // with each manager, `old` could equal `fresh` and this would cancel the wrong request.
    second->cancelImageRequest(old);
    ASSERT_TRUE(loop.runUntil([&] { return !got.empty() && !got.back().info.degraded; }));
    EXPECT_FALSE(got.back().info.cancelled);
    EXPECT_TRUE(got.back().picture);
}

TEST_F(ImageRequestTest, ACancelledRequestGetsOneCancelledResultAndNothingAfter) {
    // Twenty steps of 20 ms make a download of about 400 ms, long enough for the cancellation to
    // come before its end.
    auto manager = makeManager(makeSlowAssetSource({20, std::chrono::milliseconds(20), -1}));
    ImageRequestOptions options;
    options.networkAccessAllowed = true;
    std::vector<Delivery> got;
    const auto id = manager->requestImage(asset, {100, 100}, ContentMode::aspectFit, options,
                                          [&](std::optional<Picture> p, const ImageResultInfo& i) {
                                              got.push_back({p, i});
                                          });
    manager->cancelImageRequest(id);
    // Waits for any first delivery and not for a picture, so a wrong one would show up in the
    // checks below.
    ASSERT_TRUE(loop.runUntil([&] { return !got.empty(); }));
    // The order matters: the worker has to finish before the loop is drained, or a late second
    // delivery could arrive after the count was checked.
    manager.reset();  // waits for the worker
    loop.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].info.cancelled);
    EXPECT_FALSE(got[0].picture);
}

TEST_F(ImageRequestTest, DamagedOrVanishedPhotosGiveAResultWithoutImage) {
    const std::string whole = box.read("turned.jpg");
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"cut short", [&] { box.write("turned.jpg", whole.substr(0, whole.size() / 3)); }},
        {"scrambled",
         [&] {
             std::string s = whole;
             // Overwrites one byte in seven in the second half only, so the header stays readable
             // and the last two bytes, the JPEG end marker, are kept. The damage is in the picture
             // data alone.
             for (size_t i = s.size() / 2; i < s.size() - 2; i += 7) s[i] = char(0xFF);
             box.write("turned.jpg", s);
         }},
        {"vanished", [&] { std::filesystem::remove(box.path("turned.jpg")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done before any request, and this test has made none on the whole photo, so no thumbnail
        // in the cache can hide the damage.
        c.damage();
        auto manager = makeManager();
        // Both modes use one manager: the second request follows a failure and must still end with
        // a message of its own.
        for (DeliveryMode mode : {DeliveryMode::opportunistic, DeliveryMode::highQuality}) {
            ImageRequestOptions options;
            options.deliveryMode = mode;
            const auto got = request(*manager, {300, 400}, ContentMode::aspectFit, options);
            ASSERT_FALSE(got.empty());
            EXPECT_FALSE(got.back().picture);
            EXPECT_FALSE(got.back().info.error.empty());
        }
        // Puts the file back for the next case, also after it was cut or scrambled.
        box.write("turned.jpg", whole);
    }
}

}  // namespace
}  // namespace brimlux::photos
