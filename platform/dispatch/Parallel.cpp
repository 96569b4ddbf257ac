// SPDX-License-Identifier: MIT
#include "platform/dispatch/Parallel.h"

#include <algorithm>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace brimlux::dispatch {

// Calls the body once per index: in ascending order on the caller's thread for one index or a cap
// of one, otherwise in oneTBB tasks, where calls may overlap and come in any order.
void parallelFor(int count, const std::function<void(int)>& body, int maxThreads) {
    if (count <= 1 || maxThreads == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    auto run = [&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i < range.end(); ++i) body(i);
        });
    };
    if (maxThreads > 0) {
        // The arena carries the cap; execute() returns only once the loop has finished.
        tbb::task_arena arena(maxThreads);
        arena.execute(run);
    } else {
        run();
    }
}

}  // namespace brimlux::dispatch
