// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace brimlux::ui {

class ViewController;

/// What an animator of a modal presentation is given. It lives until the
/// transition has completed, so animations may keep a reference to it.
class TransitionContext {
public:
    TransitionContext(QWidget* containerView, ViewController* from, ViewController* to, bool presenting,
                      std::function<QRect(ViewController*)> finalFrame, std::function<void(bool)> onComplete);

    /// Covers the window above everything else; the presented controller
    /// lives in it, the presenting one stays where it is, beneath.
    QWidget* containerView() const { return container_; }
    ViewController* fromViewController() const { return from_; }
    ViewController* toViewController() const { return to_; }
    bool isPresenting() const { return presenting_; }
    /// Where `controller` is when the transition is over, in the container's coordinates.
    QRect finalFrame(ViewController* controller) const;
    /// Must be called exactly once, when the animator is done.
    void completeTransition(bool finished);
    bool isCompleted() const { return completed_; }

private:
    QPointer<QWidget> container_;
    QPointer<ViewController> from_;
    QPointer<ViewController> to_;
    bool presenting_;
    std::function<QRect(ViewController*)> finalFrame_;
    std::function<void(bool)> onComplete_;
    bool completed_ = false;
};

/// Animates one direction of a modal presentation.
class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(TransitionContext& context) = 0;
    virtual void animateTransition(TransitionContext& context) = 0;
};

/// Hands out the animators of a presented controller; returning nullptr
/// keeps the default fade.
class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    virtual AnimatedTransitioning* animationControllerForPresented(ViewController* /*presented*/,
                                                                   ViewController* /*presenting*/) {
        return nullptr;
    }
    virtual AnimatedTransitioning* animationControllerForDismissed(ViewController* /*dismissed*/) { return nullptr; }
};

}  // namespace brimlux::ui
