// SPDX-License-Identifier: MIT
#include "platform/dispatch/RunLoop.h"

namespace brimlux::dispatch {

RunLoop::RunLoop() {
    setMainQueueExecutor([state = state_](WorkItem item) {
        {
            std::lock_guard lock(state->mutex);
            state->items.push_back(std::move(item));
        }
        state->wake.notify_one();
    });
}

RunLoop::~RunLoop() { setMainQueueExecutor({}); }

void RunLoop::drain() {
    std::deque<WorkItem> batch;
    {
        std::lock_guard lock(state_->mutex);
        batch.swap(state_->items);
    }
    for (auto& item : batch) item();
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Wake at least every few milliseconds: `done` may depend on state that
        // another thread changes without posting to this queue.
        std::unique_lock lock(state_->mutex);
        state_->wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return !state_->items.empty(); });
    }
}

}  // namespace brimlux::dispatch
