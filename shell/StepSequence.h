// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace brimlux {

/// Scripted runs of the application (screenshots, benchmarks): steps that
/// wait for the screens to settle, one after another on the event loop.
class StepSequence : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(std::function<void()> next)>;
    explicit StepSequence(QObject* parent = nullptr) : QObject(parent) {}

    void add(Step step) { steps_.push_back(std::move(step)); }
    /// Runs the steps; `finished` after the last.
    void run(std::function<void()> finished);

    /// Calls `then(true)` once `ready` holds, checked every `pollMs`, or
    /// `then(false)` after `limitMs`.
    void waitUntil(std::function<bool()> ready, int limitMs, std::function<void(bool)> then, int pollMs = 50);

private:
    void runFrom(size_t index);

    std::vector<Step> steps_;
    std::function<void()> finished_;
};

}  // namespace brimlux
