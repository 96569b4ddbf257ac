// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace brimlux::ui {

/// Work a person started and must not lose when the application quits: an
/// export on its way into the library. Quitting waits until none is left.
///
/// Threads: begin() and count() from any thread; allDone is emitted on the
/// main thread.
class WorkInProgress : public QObject {
    Q_OBJECT
public:
    static WorkInProgress& shared();

    /// The work counts as in progress while the returned token lives; the
    /// last copy may be dropped on any thread.
    std::shared_ptr<void> begin();
    int count() const { return count_.load(); }

signals:
    /// The last piece of work has ended.
    void allDone();

private:
    std::atomic<int> count_{0};
};

}  // namespace brimlux::ui
