// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::ui {

enum class ImpactStyle { light, medium, heavy };

/// A physical tap for a completed action. Desktops and most Linux phones have
/// no haptic device we can drive, so a tap is counted instead of felt; the
/// counts let tests see that a screen asked for one.
class ImpactFeedbackGenerator {
public:
    explicit ImpactFeedbackGenerator(ImpactStyle style) : style_(style) {}
    virtual ~ImpactFeedbackGenerator() = default;
    /// Readies the device so the next tap has no latency; nothing to ready here.
    void prepare() {}
    void impactOccurred();
    ImpactStyle style() const { return style_; }

private:
    ImpactStyle style_;
};

/// Feedback for the outcome of a task; the application's haptic engine derives from it.
class NotificationFeedbackGenerator {
public:
    virtual ~NotificationFeedbackGenerator() = default;
    void prepare() {}
};

/// How many taps of `style` were asked for since the last reset (any thread).
int impactCount(ImpactStyle style);
void resetImpactCounts();

}  // namespace brimlux::ui
