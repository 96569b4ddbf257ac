// SPDX-License-Identifier: MIT
#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/ui/GestureRecognizer.h"

namespace brimlux::ui {
namespace {

constexpr double kMinimumDistance = 40.0;
// Horizontal travel must be at least twice the vertical.
constexpr double kDirectionRatio = 2.0;
// Slower strokes are drags, not swipes.
constexpr double kMinimumSpeed = 200.0;  // pixels per second
// A pause this long between scroll events starts a new scroll gesture.
constexpr quint64 kWheelPause = 300;
// Mice report 120 units per notch; a notch counts as this many pixels.
constexpr double kPixelsPerWheelUnit = 40.0 / 120.0;

}  // namespace

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget* view, SwipeDirection direction,
                                               std::function<void(GestureRecognizer&)> action)
    : GestureRecognizer(view, std::move(action)), direction_(direction) {}

bool SwipeGestureRecognizer::matches(double dx) const { return direction_ == SwipeDirection::left ? dx < 0 : dx > 0; }

void SwipeGestureRecognizer::pointerPressed(QPointF position, quint64 timestamp) {
    if (!startSequence()) return;
    start_ = position;
    startTime_ = timestamp;
    setLocation(position);
}

void SwipeGestureRecognizer::pointerMoved(QPointF position, quint64) {
    if (!isTracking()) return;
    setLocation(position);
    // Going the wrong way settles it early, so a recognizer waiting on this one need not wait for the release.
    const double dx = position.x() - start_.x();
    if (std::abs(dx) > kMinimumDistance && !matches(dx)) fail();
}

void SwipeGestureRecognizer::pointerReleased(QPointF position, quint64 timestamp) {
    if (!isTracking()) return;
    setLocation(position);
    const double dx = position.x() - start_.x();
    const double dy = position.y() - start_.y();
    const double seconds = std::max<quint64>(timestamp > startTime_ ? timestamp - startTime_ : 0, 1) / 1000.0;
    const bool horizontal = std::abs(dx) >= kDirectionRatio * std::abs(dy);
    const bool fastEnough = std::abs(dx) / seconds >= kMinimumSpeed;
    if (std::abs(dx) > kMinimumDistance && horizontal && fastEnough && matches(dx)) return recognize(GestureState::ended);
    fail();
}

void SwipeGestureRecognizer::pointerCancelled() {
    if (isTracking()) fail();
}

bool SwipeGestureRecognizer::keyPressed(QKeyEvent& event) {
    const int key = direction_ == SwipeDirection::left ? Qt::Key_Left : Qt::Key_Right;
    if (event.key() != key || event.isAutoRepeat() || (event.modifiers() & ~Qt::KeypadModifier)) return false;
    if (!startSequence()) return false;
    setLocation(viewCentre());
    QPointer<GestureRecognizer> self(this);
    recognize(GestureState::ended);
    return self && state() == GestureState::ended;
}

void SwipeGestureRecognizer::wheelScrolled(QWheelEvent& event) {
    const QPointF delta =
        !event.pixelDelta().isNull() ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) * kPixelsPerWheelUnit;
    const quint64 now = event.timestamp();
    if (event.phase() == Qt::ScrollBegin || now - lastWheel_ > kWheelPause) {
        wheelDistance_ = 0.0;
        wheelUsed_ = false;
    }
    lastWheel_ = now;
    if (event.phase() == Qt::ScrollEnd) {
        wheelUsed_ = false;
        wheelDistance_ = 0.0;
        return;
    }
    if (wheelUsed_ || std::abs(delta.x()) <= std::abs(delta.y())) return;
    // Where the fingers went: an inverted ("natural") scroll reports their
    // direction, a classic one the opposite.
    wheelDistance_ += event.inverted() ? delta.x() : -delta.x();
    if (std::abs(wheelDistance_) <= kMinimumDistance) return;
    wheelUsed_ = true;  // one swipe per scroll gesture
    if (!matches(wheelDistance_) || isTracking() || !startSequence()) return;
    setLocation(event.position());
    recognize(GestureState::ended);
}

}  // namespace brimlux::ui
