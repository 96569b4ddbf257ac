// SPDX-License-Identifier: MIT
#include "RunLoop.h"

namespace brimlux::dispatch {

RunLoop::RunLoop() {
    setMainQueueExecutor([this](WorkItem item) { post(std::move(item)); });
}

RunLoop::~RunLoop() { setMainQueueExecutor({}); }

void RunLoop::post(WorkItem item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    wake_.notify_one();
}

void RunLoop::drain() {
    std::deque<WorkItem> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(items_);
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
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !items_.empty(); });
    }
}

}  // namespace brimlux::dispatch
