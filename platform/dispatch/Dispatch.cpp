// SPDX-License-Identifier: MIT
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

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

// Items submitted to any global queue and not finished yet, so a wait covers
// the items that items queue on the other class.
std::atomic<int> outstanding{0};

int cores() { return std::max(1, tbb::this_task_arena::max_concurrency()); }

// Work items (and the tiles of the renders they run) get every core: in the
// default arena one slot is kept for a thread that never joins, so an item's
// render would run on one core less than the same render started from the
// main thread. The pool needs a worker per core for that.
void allowAWorkerPerCore() {
    static tbb::global_control workers{tbb::global_control::max_allowed_parallelism, size_t(cores() + 1)};
}

class GlobalQueue final : public Queue {
public:
    explicit GlobalQueue(tbb::task_arena::priority priority) : arena_(cores(), 0, priority) { allowAWorkerPerCore(); }

    void async(WorkItem item) override {
        ++outstanding;
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        WorkItem counted = [this, item = std::move(item)]() mutable {
            item();
            item = nullptr;  // what the item holds is released before waiters wake
            --outstanding;
            std::lock_guard lock(mutex_);
            if (--pending_ == 0) idle_.notify_all();
        };
        // Enqueued, never executed in place: a thread that enters an arena
        // whose slots the workers all hold waits until one of them is free.
        // The main thread did, behind every running decode, for each
        // thumbnail a scrolling grid asked for.
        arena_.enqueue(std::move(counted));
    }
    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    tbb::task_arena arena_;
    std::mutex mutex_;  // guards pending_
    std::condition_variable idle_;
    int pending_ = 0;
};

MainQueue& mainInstance() {
    static MainQueue queue;
    return queue;
}

// Never destroyed: work items may still be finishing while the process exits.
GlobalQueue& globalInstance() {
    static GlobalQueue* queue = new GlobalQueue(tbb::task_arena::priority::normal);
    return *queue;
}

// oneTBB gives the workers to an arena of higher priority first and moves them
// back between items, so work that can wait (the cube preload) never holds a
// core that a user-initiated item is waiting for.
GlobalQueue& lowPriorityInstance() {
    static GlobalQueue* queue = new GlobalQueue(tbb::task_arena::priority::low);
    return *queue;
}

}  // namespace

Queue& mainQueue() { return mainInstance(); }

Queue& globalQueue(QoS qos) {
    // Two classes are enough: what a person waits for, and what can wait.
    return qos == QoS::utility || qos == QoS::background ? lowPriorityInstance() : globalInstance();
}

void setMainQueueExecutor(std::function<void(WorkItem)> post) { mainInstance().setExecutor(std::move(post)); }

void waitForGlobalQueue() {
    do {
        globalInstance().wait();
        lowPriorityInstance().wait();
    } while (outstanding > 0);
}

}  // namespace brimlux::dispatch
