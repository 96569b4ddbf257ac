// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace brimlux::dispatch {

/// Runs body(i) for i in [0, count) spread over the cores (oneTBB), returning
/// when all are done; `maxThreads` > 0 caps the threads used. The one way the
/// imaging layer splits a render.
///
/// Under thread sanitizer the loop runs on up to four plain threads instead
/// (item i on thread i mod n): oneTBB's scheduler is not instrumented, so the
/// sanitizer could not see its hand-offs and would report every tile, but the
/// tiles themselves must still be checked running side by side.
void parallelFor(int count, const std::function<void(int)>& body, int maxThreads = 0);

}  // namespace brimlux::dispatch
