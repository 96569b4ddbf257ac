// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "Dispatch.h"

namespace brimlux::dispatch {

/// A minimal main-thread loop for the CLI and tests: while it exists it is the
/// main queue's executor, and the thread that calls `runUntil` runs the items.
class RunLoop {
public:
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// Runs main-queue items until `done()` is true or `timeout` passes.
    /// Returns whether `done()` became true.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    /// Runs the items queued right now, without waiting.
    void drain();

private:
    void post(WorkItem item);
    std::mutex mutex_;  // guards items_
    std::condition_variable wake_;
    std::deque<WorkItem> items_;
};

}  // namespace brimlux::dispatch
