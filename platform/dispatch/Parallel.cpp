// SPDX-License-Identifier: MIT
#include "Parallel.h"

#include <algorithm>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <thread>
#include <vector>

#include "Sanitizers.h"

namespace brimlux::dispatch {
namespace {

/// Under the thread sanitizer oneTBB cannot be used (its scheduler is not
/// instrumented, so its hand-offs look like races), yet the bodies must still
/// run side by side for their own races to show. Plain threads, which the
/// sanitizer understands, take the items in turn: item i on thread i mod n, so
/// any two neighbouring items always run on different threads.
void runOnPlainThreads(int count, const std::function<void(int)>& body, int threads) {
    auto share = [&](int first) {
        for (int i = first; i < count; i += threads) body(i);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(share, t);
    share(0);
    for (auto& helper : helpers) helper.join();
}

}  // namespace

void parallelFor(int count, const std::function<void(int)>& body, int maxThreads) {
    if (count <= 1 || maxThreads == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    if (kThreadSanitizer) {
        runOnPlainThreads(count, body, std::min(count, maxThreads > 0 ? maxThreads : 4));
        return;
    }
    auto run = [&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i < range.end(); ++i) body(i);
        });
    };
    if (maxThreads > 0) {
        tbb::task_arena arena(maxThreads);
        arena.execute(run);
    } else {
        run();
    }
}

}  // namespace brimlux::dispatch
