// SPDX-License-Identifier: MIT
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QStyleHints>
#include <QTimer>

#include "platform/ui/GestureRecognizer.h"

namespace brimlux::ui {
namespace {

// Turns presses and releases that stay near each other into a tap gesture, recognized at the
// release that completes the required count. Each release short of that count starts a single-shot
// timer; the next press stops it, and its timeout fails the sequence. While isWaitingForFailures()
// holds, the pointer handlers leave the sequence alone. When a single tap is required, Space,
// Return or Enter pressed and released does the same, located at the view's centre.
double tapSlop() { return QGuiApplication::styleHints()->startDragDistance(); }

bool isActivationKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action)
    : GestureRecognizer(view, std::move(action)), nextTapTimer_(new QTimer(this)) {
    nextTapTimer_->setSingleShot(true);
    connect(nextTapTimer_, &QTimer::timeout, this, [this] {
        if (isTracking()) fail();
    });
}

void TapGestureRecognizer::setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }

void TapGestureRecognizer::reset() {
    taps_ = 0;
    keyDown_ = false;
    nextTapTimer_->stop();
}

void TapGestureRecognizer::pointerPressed(QPointF position, quint64) {
    if (isWaitingForFailures()) return;
    if (isTracking() && taps_ > 0) {
        // A further tap of the same sequence must land near the first one.
        nextTapTimer_->stop();
        // Measured from the first press, so drift cannot add up over several taps: with a slop of
        // 10, a press 21 pixels away fails.
        if (QLineF(position, firstPress_).length() > 2 * tapSlop()) return fail();
    } else {
        startSequence();
        firstPress_ = position;
    }
    lastPress_ = position;
    setLocation(position);
}

void TapGestureRecognizer::pointerMoved(QPointF position, quint64) {
    if (isTracking() && !isWaitingForFailures() && QLineF(position, lastPress_).length() > tapSlop()) fail();
}

void TapGestureRecognizer::pointerReleased(QPointF position, quint64) {
    if (!isTracking() || isWaitingForFailures()) return;
    setLocation(position);
    // With two taps required, the first release counts 1 and starts the timer, the second counts 2
    // and recognizes.
    if (++taps_ >= tapsRequired_) return recognize(GestureState::ended);
    nextTapTimer_->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void TapGestureRecognizer::pointerCancelled() {
    if (isTracking() && !isWaitingForFailures()) fail();
}

bool TapGestureRecognizer::keyPressed(QKeyEvent& event) {
    if (tapsRequired_ != 1 || !isActivationKey(event.key()) || event.modifiers() & ~Qt::KeypadModifier) return false;
    // The press only arms the key, and the event is left unhandled; keyReleased() does the
    // recognizing.
    if (!event.isAutoRepeat()) keyDown_ = true;
    return false;
}

bool TapGestureRecognizer::keyReleased(QKeyEvent& event) {
    if (tapsRequired_ != 1 || !isActivationKey(event.key()) || event.isAutoRepeat() || !keyDown_) return false;
    if (!startSequence()) return false;
    setLocation(viewCentre());
    // This object may be gone when recognize() returns, so state() is read only through the guard.
    QPointer<GestureRecognizer> self(this);
    recognize(GestureState::ended);
    return self && state() == GestureState::ended;
}

}  // namespace brimlux::ui
