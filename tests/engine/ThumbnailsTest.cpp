// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/engine/EngineSupport.h"
#include "tests/support/TestAssets.h"

namespace brimlux::engine {
namespace {

using namespace imaging;

// Checks that a thumbnail run renders one small picture for each of the 33 filters in the
// background and announces them with a single delegate call on the main queue. The RunLoop plays
// the main thread: results arrive only while a test pumps it with runUntil or drain, so pictures
// and call counts are read after that.
class CountingDelegate : public FilterManagerDelegate {
public:
    void filterThumbnailsDidUpdate() override { ++calls; }
    int calls = 0;
};

TEST(Thumbnails, ShorterSideIs140AndEveryFilterHasOne) {
    struct Case {
        int w, h, tw, th;
    };
    // The shorter side becomes 140 and the other follows, rounded: 1600 * 140 / 1200 = 186.67
    // gives 187. The 100x80 photo is enlarged by 1.75 to 175x140.
    for (const Case& c : {Case{1200, 1600, 140, 187}, Case{1600, 1200, 187, 140}, Case{100, 80, 175, 140}}) {
        dispatch::RunLoop loop;
        auto manager = test::makeManager();
        manager->setScreenScale(2.0);
        auto delegate = std::make_shared<CountingDelegate>();
        manager->delegate = delegate;
        manager->generateThumbnails(Image::fromBitmap(test::photoLike(c.w, c.h)));
        ASSERT_TRUE(loop.runUntil([&] { return delegate->calls > 0; }));
        // The first call has already arrived. Finishing the background work and emptying the main
        // queue gives a surplus call the chance to show in the count.
        dispatch::waitForGlobalQueue();
        loop.drain();
        EXPECT_EQ(delegate->calls, 1);
        ASSERT_EQ(manager->filterThumbnails().size(), 33u);
        for (const auto& [filter, picture] : manager->filterThumbnails()) {
            EXPECT_EQ(picture.pixelWidth(), c.tw) << displayName(filter);
            EXPECT_EQ(picture.pixelHeight(), c.th) << displayName(filter);
            EXPECT_EQ(picture.scale(), 2.0);
            EXPECT_EQ(picture.orientation(), Orientation::up);
        }
        // Each filter's look shows: the stand-in looks differ by their red lift.
        EXPECT_NE(test::at(*manager->filterThumbnails().at(FilterType::L1).bitmap(), 5, 5),
                  test::at(*manager->filterThumbnails().at(FilterType::L30).bitmap(), 5, 5));
    }
}

TEST(Thumbnails, OneDelegateCallPerRunAndNoneWithoutDelegate) {
    dispatch::RunLoop loop;
    auto manager = test::makeManager();
    auto delegate = std::make_shared<CountingDelegate>();
    manager->delegate = delegate;
    const Image photo = Image::fromBitmap(test::photoLike(300, 200));
    manager->generateThumbnails(photo);
    manager->generateThumbnails(photo);
    // Two runs started back to back are not merged, so each makes its own call.
    ASSERT_TRUE(loop.runUntil([&] { return delegate->calls == 2; }));
    EXPECT_TRUE(manager->filterThumbnails().size() == 33u);

    auto orphan = test::makeManager();
    {
        auto gone = std::make_shared<CountingDelegate>();
        orphan->delegate = gone;
    }
    orphan->generateThumbnails(photo);
    // There is no call to count here, so the wait watches the pictures themselves.
    ASSERT_TRUE(loop.runUntil([&] { return orphan->filterThumbnails().size() == 33u; }));
}

TEST(Thumbnails, TheRunKeepsItsManagerAlive) {
    dispatch::RunLoop loop;
    std::weak_ptr<FilterManager> weak;
    {
        auto manager = test::makeManager();
        weak = manager;
        manager->generateThumbnails(Image::fromBitmap(test::photoLike(160, 120)));
    }
    // Waits for the background work without pumping the loop, so the step queued for the main
    // thread has not run and is what keeps the manager alive.
    dispatch::waitForGlobalQueue();
    EXPECT_FALSE(weak.expired());  // the main-queue step still holds it
    loop.drain();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace brimlux::engine
