// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace brimlux::dispatch {

/// Runs body(i) for i in [0, count) spread over the cores (oneTBB), returning
/// when all are done; `maxThreads` > 0 caps the threads used. The one way the
/// imaging layer splits a render. The thread-sanitized build runs it on a
/// oneTBB built for the sanitizer (scripts/build-tbb-thread.sh).
void parallelFor(int count, const std::function<void(int)>& body, int maxThreads = 0);

}  // namespace brimlux::dispatch
