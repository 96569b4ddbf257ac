// SPDX-License-Identifier: MIT
#include <QKeyEvent>
#include <QLineF>
#include <QTimer>

#include <cmath>

#include "platform/ui/GestureRecognizer.h"

namespace brimlux::ui {

// Recognizes a press held for a set time, made by pointer or with the Space key, which counts as a
// press at the view's centre. A press starts a sequence and the hold timer; if the timer fires
// while the state is still possible, the gesture begins. After that a move reports changed and a
// release ended, whereas moving too far before it makes the gesture fail. Cancelling reports
// cancelled once the gesture has begun and a failure before.
LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action)
    : GestureRecognizer(view, std::move(action)), holdTimer_(new QTimer(this)) {
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(500);
    connect(holdTimer_, &QTimer::timeout, this, [this] {
        if (isTracking() && state() == GestureState::possible) recognize(GestureState::began);
    });
}

void LongPressGestureRecognizer::setMinimumPressDuration(double seconds) {
    // Negative durations count as zero, and the rest is rounded to whole milliseconds: 0.35 gives
    // 350.
    holdTimer_->setInterval(static_cast<int>(std::lround(std::max(seconds, 0.0) * 1000.0)));
}

void LongPressGestureRecognizer::reset() {
    holdTimer_->stop();
    keyHeld_ = false;
}

void LongPressGestureRecognizer::pointerPressed(QPointF position, quint64) {
    if (isTracking() || !startSequence()) return;
    start_ = position;
    setLocation(position);
    holdTimer_->start();
}

void LongPressGestureRecognizer::pointerMoved(QPointF position, quint64) {
    if (!isTracking()) return;
    setLocation(position);
    if (state() == GestureState::began || state() == GestureState::changed) return advance(GestureState::changed);
    // Measured in a straight line from where the press began, and only before recognition; once
    // begun, the pointer may travel any distance.
    if (state() == GestureState::possible && QLineF(position, start_).length() > allowableMovement_) {
        holdTimer_->stop();
        fail();
    }
}

void LongPressGestureRecognizer::pointerReleased(QPointF position, quint64) {
    holdTimer_->stop();
    if (!isTracking()) return;
    setLocation(position);
    if (state() == GestureState::began || state() == GestureState::changed) return advance(GestureState::ended);
    // A release before the hold time is a failure, but the state is left alone while
    // isWaitingForFailures() holds.
    if (!isWaitingForFailures()) fail();
}

void LongPressGestureRecognizer::pointerCancelled() {
    holdTimer_->stop();
    if (!isTracking()) return;
    if (state() == GestureState::began || state() == GestureState::changed) return advance(GestureState::cancelled);
    fail();
}

bool LongPressGestureRecognizer::keyPressed(QKeyEvent& event) {
    if (event.key() != Qt::Key_Space) return false;
    // Repeats never restart the timer; they are answered with true only while a Space press
    // tracked here is down.
    if (event.isAutoRepeat()) return keyHeld_;
    if (isTracking() || !startSequence()) return false;
    keyHeld_ = true;
    start_ = viewCentre();
    setLocation(start_);
    holdTimer_->start();
    // False although tracking has started: whether this becomes a long press is not known yet, and
    // keyReleased() returns true if it did.
    return false;
}

bool LongPressGestureRecognizer::keyReleased(QKeyEvent& event) {
    if (event.key() != Qt::Key_Space || event.isAutoRepeat() || !keyHeld_) return false;
    keyHeld_ = false;
    // Read before pointerReleased(), which moves the state on from began or changed.
    const bool recognized = state() == GestureState::began || state() == GestureState::changed;
    pointerReleased(viewCentre(), 0);
    return recognized;
}

}  // namespace brimlux::ui
