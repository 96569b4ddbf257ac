// SPDX-License-Identifier: MIT
#include "platform/photos/ReadConnections.h"

namespace brimlux::photos {

IndexDatabase* ReadConnections::forThisThread() {
    if (indexPath_.empty()) return nullptr;
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard guard(mutex_);
        if (auto found = byThread_.find(self); found != byThread_.end()) return found->second.get();
    }
    // Opened outside the lock: another thread's first fetch need not wait for ours.
    Result<std::unique_ptr<IndexDatabase>> opened = IndexDatabase::openReader(indexPath_);
    if (!opened) return nullptr;
    std::lock_guard guard(mutex_);
    return byThread_.emplace(self, std::move(opened).value()).first->second.get();
}

}  // namespace brimlux::photos
