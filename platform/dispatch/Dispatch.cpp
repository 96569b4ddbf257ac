// SPDX-License-Identifier: MIT
#include "Dispatch.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

#include "Sanitizers.h"
#include <memory>
#include <mutex>

namespace brimlux::dispatch {
namespace {

class MainQueue final : public Queue {
public:
    void async(WorkItem item) override {
        std::function<void(WorkItem)> post;
        {
            std::lock_guard lock(mutex_);
            if (!post_) {
                pending_.push_back(std::move(item));
                return;
            }
            post = post_;
        }
        post(std::move(item));
    }

    void setExecutor(std::function<void(WorkItem)> post) {
        std::deque<WorkItem> backlog;
        {
            std::lock_guard lock(mutex_);
            post_ = std::move(post);
            if (!post_) return;
            backlog.swap(pending_);
        }
        for (auto& item : backlog) post_(std::move(item));
    }

private:
    std::mutex mutex_;  // guards post_ and pending_
    std::function<void(WorkItem)> post_;
    std::deque<WorkItem> pending_;
};

class GlobalQueue final : public Queue {
public:
    void async(WorkItem item) override {
        if constexpr (kThreadSanitizer) {
            // A plain thread per item, whose hand-offs the sanitizer can see
            // (oneTBB's are invisible to it).
            {
                std::lock_guard lock(mutex_);
                ++pending_;
            }
            std::thread([this, item = std::move(item)]() mutable {
                item();
                item = nullptr;  // what the item holds is released before waiters wake
                std::lock_guard lock(mutex_);
                if (--pending_ == 0) idle_.notify_all();
            }).detach();
            return;
        }
        arena_.execute([&] { group_->run(std::move(item)); });
    }
    void wait() {
        if constexpr (kThreadSanitizer) {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return pending_ == 0; });
            return;
        }
        arena_.execute([&] { group_->wait(); });
    }

private:
    static int cores() { return std::max(1, tbb::this_task_arena::max_concurrency()); }

    // Work items (and the tiles of the renders they run) get every core: in
    // the default arena one slot is kept for a thread that never joins, so
    // an item's render would run on one core less than the same render
    // started from the main thread. The pool needs a worker per core for that.
    tbb::global_control workers_{tbb::global_control::max_allowed_parallelism, size_t(cores() + 1)};
    tbb::task_arena arena_{cores(), 0};
    // task_group is thread-safe for run(); wait() also runs queued items.
    std::unique_ptr<tbb::task_group> group_ = std::make_unique<tbb::task_group>();
    std::mutex mutex_;  // guards pending_ (thread-sanitizer builds only)
    std::condition_variable idle_;
    int pending_ = 0;
};

MainQueue& mainInstance() {
    static MainQueue queue;
    return queue;
}

GlobalQueue& globalInstance() {
    // Never destroyed: work items may still be finishing while the process exits.
    static GlobalQueue* queue = new GlobalQueue;
    return *queue;
}

}  // namespace

Queue& mainQueue() { return mainInstance(); }

Queue& globalQueue(QoS) {
    // oneTBB has no priorities between work items of one arena; every background
    // item of this application is user-initiated, so one pool serves all classes.
    return globalInstance();
}

void setMainQueueExecutor(std::function<void(WorkItem)> post) { mainInstance().setExecutor(std::move(post)); }

void waitForGlobalQueue() { globalInstance().wait(); }

}  // namespace brimlux::dispatch
