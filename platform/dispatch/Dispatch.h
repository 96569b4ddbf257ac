// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace brimlux::dispatch {

using WorkItem = std::function<void()>;

/// Quality-of-service classes of the global queue. Utility and background items
/// run only on cores that no user-initiated (or interactive) item is asking for;
/// an item already running finishes first, so keep such items short.
enum class QoS { userInteractive, userInitiated, utility, background };

/// A queue of work items. `async` never blocks and never runs the item inline.
class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(WorkItem item) = 0;
};

/// The main queue: items run one after another on the thread that drives the
/// installed executor (the Qt event loop in the application, a RunLoop in the CLI
/// and tests). Items submitted before an executor is installed wait for it.
Queue& mainQueue();

/// The global concurrent queue: items run in parallel on oneTBB's worker threads.
Queue& globalQueue(QoS qos = QoS::userInitiated);

/// Installs how main-queue items reach the main thread; `post` must be callable
/// from any thread. Passing an empty function uninstalls it (items then queue up).
void setMainQueueExecutor(std::function<void(WorkItem)> post);

/// Blocks until every item submitted to the global queue so far has finished,
/// including items they submitted. For tests, benchmarks and the CLI's exit.
void waitForGlobalQueue();

}  // namespace brimlux::dispatch
