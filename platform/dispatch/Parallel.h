// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace brimlux::dispatch {

/// Runs body(i) for i in [0, count) spread over the cores (oneTBB), returning
/// when all are done; `maxThreads` > 0 caps the threads used. The one way the
/// imaging layer splits a render.
///
/// Under thread sanitizer the loop runs on the calling thread: oneTBB's
/// scheduler is not instrumented, so the sanitizer could not see its hand-offs
/// and would report every tile. The threads the tests start themselves (renders
/// next to the preload and a thumbnail run) are what that build checks.
void parallelFor(int count, const std::function<void(int)>& body, int maxThreads = 0);

}  // namespace brimlux::dispatch
