// SPDX-License-Identifier: MIT
#include "platform/ui/Transitioning.h"

#include <QDebug>
#include <QWidget>

#include "platform/ui/ViewController.h"

namespace brimlux::ui {

// Carries the two controllers, the container and the direction of one transition to its animator,
// and passes the outcome to onComplete once. Later completions only log a warning.
TransitionContext::TransitionContext(QWidget* containerView, ViewController* from, ViewController* to, bool presenting,
                                     std::function<QRect(ViewController*)> finalFrame, std::function<void(bool)> onComplete)
    : container_(containerView),
      from_(from),
      to_(to),
      presenting_(presenting),
      finalFrame_(std::move(finalFrame)),
      onComplete_(std::move(onComplete)) {}

QRect TransitionContext::finalFrame(ViewController* controller) const {
    // A null controller or a missing callback gives an empty rectangle.
    return controller && finalFrame_ ? finalFrame_(controller) : QRect();
}

void TransitionContext::completeTransition(bool finished) {
    if (completed_) {
        qWarning() << "TransitionContext: completeTransition called more than once";
        return;
    }
    completed_ = true;
    // Moved out before it runs, so the callback may destroy this context: no member is touched
    // afterwards.
    if (onComplete_) std::exchange(onComplete_, nullptr)(finished);
}

}  // namespace brimlux::ui
