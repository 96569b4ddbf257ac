// SPDX-License-Identifier: MIT
#include "shell/StepSequence.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace brimlux {

// Runs the stored steps in order, each starting when the one before calls its callback, and can
// poll a condition up to a time limit; with no steps, finished is called at once.
void StepSequence::run(std::function<void()> finished) {
    finished_ = std::move(finished);
    runFrom(0);
}

void StepSequence::runFrom(size_t index) {
    if (index == steps_.size()) {
        if (finished_) finished_();
        return;
    }
    // Queuing the next step lets one that calls its callback immediately return first, so long
    // sequences don't nest.
    steps_[index]([this, index] { QTimer::singleShot(0, this, [this, index] { runFrom(index + 1); }); });
}

void StepSequence::waitUntil(std::function<bool()> ready, int limitMs, std::function<void(bool)> then, int pollMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, ready, limitMs, then, clock, poll, pollMs] {
        const bool isReady = ready();
        // Readiness counts before time, so a condition met late still reports true.
        if (isReady || clock->elapsed() > limitMs) {
            then(isReady);
            *poll = nullptr;  // breaks the cycle
            return;
        }
        QTimer::singleShot(pollMs, Qt::PreciseTimer, this, *poll);
    };
    QTimer::singleShot(0, this, *poll);
}

}  // namespace brimlux
