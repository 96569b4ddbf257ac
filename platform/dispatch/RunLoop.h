// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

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
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    /// Runs the items queued right now, without waiting.
    void drain();

private:
    // Shared with the installed executor: a work item may still be posting from
    // another thread while the loop is destroyed; it then lands here, unrun.
    struct State {
        std::mutex mutex;  // guards items
        std::condition_variable wake;
        std::deque<WorkItem> items;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace brimlux::dispatch
