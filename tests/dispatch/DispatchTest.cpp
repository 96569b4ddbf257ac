// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"

namespace brimlux::dispatch {
namespace {

TEST(Dispatch, MainQueueRunsItemsInOrderOnTheLoopThread) {
    std::vector<int> order;
    std::thread::id ranOn;
    // Submitted before any loop exists: the items wait for one.
    mainQueue().async([&] { order.push_back(1); });
    RunLoop loop;
    std::thread other([&] {
        mainQueue().async([&] { order.push_back(2); });
        mainQueue().async([&] {
            order.push_back(3);
            ranOn = std::this_thread::get_id();
        });
    });
    other.join();
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Dispatch, GlobalQueueRunsInParallelAndCanBeWaitedFor) {
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 8; ++i)
        globalQueue().async([&] {
            const int now = ++running;
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --running;
            // Items may queue more items; waiting covers those too.
            globalQueue().async([&] { ++done; });
        });
    waitForGlobalQueue();
    EXPECT_EQ(done, 8);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(peak, 1);
    }
}

TEST(Dispatch, WaitingCoversEveryClassAndWhatItemsQueueOnAnother) {
    // Utility and background items run in a pool of their own; a wait that
    // covered one pool only would return while the other still works.
    const QoS classes[] = {QoS::userInitiated, QoS::utility, QoS::background, QoS::userInteractive};
    std::atomic<int> done{0};
    int expected = 0;
    for (QoS first : classes)
        for (QoS second : classes) {
            ++expected;
            globalQueue(first).async([&done, second] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                globalQueue(second).async([&done] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ++done;
                });
            });
        }
    waitForGlobalQueue();
    EXPECT_EQ(done, expected);
}

TEST(Dispatch, QueueingNeverWaitsForAWorkerToComeFree) {
    // Every worker is held by an item that ends only once the next item has
    // been queued: a queue that waited for a free worker would never return.
    // (The main thread queues thumbnails while decodes hold every core.)
    const int workers = std::max(1, tbb::this_task_arena::max_concurrency());
    std::atomic<bool> queued{false};
    std::atomic<int> holding{0};
    for (int i = 0; i < workers; ++i)
        globalQueue().async([&] {
            ++holding;
            while (!queued) std::this_thread::yield();
        });
    while (holding < workers) std::this_thread::yield();
    std::atomic<bool> ran{false};
    globalQueue().async([&] { ran = true; });
    queued = true;
    waitForGlobalQueue();
    EXPECT_TRUE(ran);
}

TEST(Dispatch, RunUntilGivesUpAfterItsTimeout) {
    RunLoop loop;
    EXPECT_FALSE(loop.runUntil([] { return false; }, std::chrono::milliseconds(30)));
}

}  // namespace
}  // namespace brimlux::dispatch
