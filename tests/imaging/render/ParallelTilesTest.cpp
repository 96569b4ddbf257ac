// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/dispatch/Parallel.h"
#include "platform/dispatch/Sanitizers.h"

namespace brimlux::dispatch {
namespace {

// The thread-sanitized run is the one that would see two tiles of a render
// writing the same memory, but only if the tiles really run side by side there.
TEST(ParallelTiles, NeighbouringTilesRunOnDifferentThreadsUnderTheThreadSanitizer) {
    if (!kThreadSanitizer) GTEST_SKIP() << "oneTBB places the tiles in other builds";
    constexpr int tiles = 8;
    std::vector<std::thread::id> ranOn(tiles);
    parallelFor(tiles, [&](int i) { ranOn[size_t(i)] = std::this_thread::get_id(); });
    for (size_t i = 0; i + 1 < ranOn.size(); ++i) EXPECT_NE(ranOn[i], ranOn[i + 1]) << "tiles " << i << " and " << i + 1;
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
