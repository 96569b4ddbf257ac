// SPDX-License-Identifier: MIT
// Renders, the cube preload and a thumbnail run at the same time share the cube
// filters and the overlay cache; no render may see another's input.
#include <gtest/gtest.h>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/engine/EngineSupport.h"
#include "tests/support/TestAssets.h"

namespace brimlux::engine {
namespace {

using namespace imaging;

TEST(ConcurrentRenders, EachRenderSeesOnlyItsOwnPhoto) {
    struct Job {
        FilterType filter;
        Dust dust;
        Image photo;
        BitmapPtr expected;
    };
    std::vector<Job> jobs;
    auto sequential = test::makeManager();
    for (int i = 0; i < 8; ++i) {
        // Same size for all, so a mixed-up input would not show as a size change.
        Job job{allFilters()[size_t(i * 4)], Dust(i % 6), Image::fromBitmap(test::photoLike(96, 64, uint32_t(i + 1))), nullptr};
        job.expected = sequential->applyFilter(job.filter, job.dust, job.photo, false, 0.75);
        jobs.push_back(job);
    }

    dispatch::RunLoop loop;
    auto manager = test::makeManager(LutManager::Preload::all);  // the preload runs alongside
    manager->generateThumbnails(Image::fromBitmap(test::photoLike(200, 150, 99)));
    std::vector<BitmapPtr> results(jobs.size() * 3);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < jobs.size(); ++i) {
                const Job& job = jobs[(i + t * 3) % jobs.size()];
                results[t * jobs.size() + (i + t * 3) % jobs.size()] =
                    manager->applyFilter(job.filter, job.dust, job.photo, false, 0.75);
            }
        });
    for (auto& th : threads) th.join();
    dispatch::waitForGlobalQueue();
    loop.drain();
    for (size_t t = 0; t < 3; ++t)
        for (size_t i = 0; i < jobs.size(); ++i) {
            ASSERT_TRUE(results[t * jobs.size() + i]);
            EXPECT_TRUE(test::sameBytes(*results[t * jobs.size() + i], *jobs[i].expected)) << "job " << i;
        }
    EXPECT_EQ(manager->filterThumbnails().size(), 33u);
}

}  // namespace
}  // namespace brimlux::engine
