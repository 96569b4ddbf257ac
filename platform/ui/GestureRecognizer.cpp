// SPDX-License-Identifier: MIT
#include "platform/ui/GestureRecognizer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace brimlux::ui {
namespace {

// Reduces a view's mouse and touch events to one pointer and hands presses, moves, releases and
// cancellations, along with keys and wheel events, to virtual handlers. Through startSequence,
// recognize, advance and fail, a subclass moves state_, and setState announces each such step with
// stateChanged. A recognition that must wait for another recognizer is parked in pending_, and
// that recognizer's stateChanged signal later completes or fails it through prerequisiteChanged.
bool isTerminal(GestureState state) {
    return state == GestureState::ended || state == GestureState::cancelled || state == GestureState::failed;
}

bool isRecognized(GestureState state) {
    return state == GestureState::began || state == GestureState::changed || state == GestureState::ended;
}

}  // namespace

GestureRecognizer::GestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action)
    : QObject(view), action(std::move(action)), view_(view) {
    Q_ASSERT(view);
    view->installEventFilter(this);
    // Keyboard gestures need a view that can hold the focus.
    if (view->focusPolicy() == Qt::NoFocus) view->setFocusPolicy(Qt::StrongFocus);
}

GestureRecognizer::~GestureRecognizer() {
    // When the view's own destruction deletes this child, the QPointer is already null, so the
    // filter is removed only from a living view.
    if (view_) view_->removeEventFilter(this);
}

QPointF GestureRecognizer::locationInView(QWidget* other) const {
    if (!view_) return location_;
    QWidget* target = other ? other : view_->window();
    return target->mapFromGlobal(view_->mapToGlobal(location_));
}

QPointF GestureRecognizer::viewCentre() const { return view_ ? QPointF(view_->width() / 2.0, view_->height() / 2.0) : QPointF(); }

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (!enabled) {
        // Cancelling a begun gesture runs action, so its owner can undo what it started; a
        // sequence not yet recognized fails without action.
        if (state_ == GestureState::began || state_ == GestureState::changed)
            advance(GestureState::cancelled);
        else if (tracking_ || pending_)
            fail();
        // Forgets the held button, so that its release, if it arrives after enabling again, is not
        // taken for the end of a press.
        pointerDown_ = false;
    }
    enabled_ = enabled;
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_ || !enabled_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt turns the second press of a double click into a double-click
            // event, sometimes after a plain press: one press either way.
            if (mouse->button() != Qt::LeftButton || pointerDown_) return false;
            pointerDown_ = true;
            pointerPressed(mouse->position(), mouse->timestamp());
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (pointerDown_) pointerMoved(mouse->position(), mouse->timestamp());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !pointerDown_) return false;
            pointerDown_ = false;
            pointerReleased(mouse->position(), mouse->timestamp());
            return false;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* touch = static_cast<QTouchEvent*>(event);
            if (touch->points().isEmpty()) return false;
            const QPointF position = touch->points().first().position();
            if (event->type() == QEvent::TouchBegin) {
                pointerDown_ = true;
                pointerPressed(position, touch->timestamp());
            } else if (event->type() == QEvent::TouchUpdate) {
                if (pointerDown_) pointerMoved(position, touch->timestamp());
            } else if (pointerDown_) {
                pointerDown_ = false;
                pointerReleased(position, touch->timestamp());
            }
            return false;
        }
        case QEvent::TouchCancel:
        case QEvent::Hide:
            // A hidden view may never get the release, so hiding it ends the press just as a touch
            // cancel does.
            if (pointerDown_) {
                pointerDown_ = false;
                pointerCancelled();
            }
            return false;
        case QEvent::KeyPress: return keyPressed(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: return keyReleased(*static_cast<QKeyEvent*>(event));
        case QEvent::Wheel: wheelScrolled(*static_cast<QWheelEvent*>(event)); return false;
        default: return false;
    }
}

bool GestureRecognizer::startSequence() {
    if (pending_) return false;
    // Written directly rather than through setState, so going back to possible emits no
    // stateChanged.
    if (isTerminal(state_)) state_ = GestureState::possible;
    reset();
    tracking_ = true;
    return true;
}

void GestureRecognizer::recognize(GestureState state) {
    for (const auto& other : mustFail_) {
        // Recognizers that are deleted or have no sequence running cannot hold this one back.
        if (!other || !other->tracking_) continue;
        if (other->state_ == GestureState::possible) {
            pending_ = state;  // decided when `other` fails or succeeds
            return;
        }
        if (isRecognized(other->state_)) return fail();
    }
    completeRecognition(state);
}

// `state` is a copy, so it outlives the reset of pending_ even when prerequisiteChanged passes the
// pending value itself.
void GestureRecognizer::completeRecognition(GestureState state) {
    pending_.reset();
    if (shouldBegin && !shouldBegin(*this)) return fail();
    setState(state);
    // The action may delete the view and with it this recognizer: nothing after it.
    if (action) action(*this);
}

void GestureRecognizer::advance(GestureState state) {
    setState(state);
    // Progress steps reach listeners through stateChanged only; action hears just the end or
    // cancellation.
    if (state != GestureState::changed && action) action(*this);
}

void GestureRecognizer::fail() {
    pending_.reset();
    setState(GestureState::failed);
}

void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    // Cleared before the signal, because waiting recognizers read tracking_ while handling it.
    if (isTerminal(state)) tracking_ = false;
    emit stateChanged(state);
}

// For a single tap waiting on a double tap, pending_ holds ended: if the double tap fails, the
// single tap completes with ended; if it is recognized, the single tap fails.
void GestureRecognizer::prerequisiteChanged(GestureState state) {
    if (!pending_) return;
    if (isRecognized(state)) return fail();
    if (state != GestureState::failed && state != GestureState::cancelled) return;
    // With several prerequisites, one failure is not enough: the wait goes on while another is
    // still tracking in possible.
    const bool othersDecided = std::none_of(mustFail_.begin(), mustFail_.end(), [](const QPointer<GestureRecognizer>& other) {
        return other && other->tracking_ && other->state_ == GestureState::possible;
    });
    if (othersDecided) completeRecognition(*pending_);
}

void requireToFail(GestureRecognizer& waiting, GestureRecognizer& other) {
    Q_ASSERT(&waiting != &other);
    waiting.mustFail_.emplace_back(&other);
    // With `waiting` as the context object, the connection goes away when it is destroyed, so the
    // captured reference cannot dangle.
    QObject::connect(&other, &GestureRecognizer::stateChanged, &waiting,
                     [&waiting](GestureState state) { waiting.prerequisiteChanged(state); });
}

}  // namespace brimlux::ui
