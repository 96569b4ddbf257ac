// SPDX-License-Identifier: MIT
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <tbb/task_arena.h>
#include <thread>
#include <vector>

#include "platform/dispatch/Parallel.h"

namespace brimlux::dispatch {
namespace {

// The thread-sanitized run is the one that would see two tiles of a render
// writing the same memory, but only if the tiles really run side by side there:
// each of two items waits until the other has started.
TEST(ParallelTiles, TilesRunSideBySide) {
    if (tbb::this_task_arena::max_concurrency() < 2) GTEST_SKIP() << "one core: nothing runs side by side";
    std::mutex mutex;
    std::condition_variable arrived;
    int started = 0;
    std::vector<std::thread::id> ranOn(2);
    parallelFor(2, [&](int i) {
        ranOn[size_t(i)] = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        ++started;
        arrived.notify_all();
        arrived.wait(lock, [&] { return started == 2; });
    });
    EXPECT_NE(ranOn[0], ranOn[1]);
}

TEST(ParallelTiles, EveryTileRunsOnceWhateverTheThreadCap) {
    for (int cap : {0, 1, 2, 3}) {
        SCOPED_TRACE(cap);
        std::vector<int> runs(37);
        parallelFor(
            int(runs.size()), [&](int i) { ++runs[size_t(i)]; }, cap);
        for (int count : runs) EXPECT_EQ(count, 1);
    }
}

}  // namespace
}  // namespace brimlux::dispatch
