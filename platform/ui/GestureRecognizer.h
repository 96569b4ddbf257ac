// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QTimer;
class QWheelEvent;

namespace brimlux::ui {

enum class GestureState { possible, began, changed, ended, cancelled, failed };

/// Watches one view's input (an event filter; the recognizer is a child of
/// the view) for one gesture made with the mouse, a touch screen or the
/// keyboard. Events are only observed: the view and its other recognizers
/// still get them, except keys a recognizer has turned into its gesture.
/// Input that a child of the view accepts never reaches the view, so it does
/// not reach the recognizer either. Main thread only.
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    ~GestureRecognizer() override;

    QWidget* view() const { return view_; }
    GestureState state() const { return state_; }
    /// The last point of the gesture in `other`'s coordinates (the window's
    /// for nullptr); the view's centre for a keyboard gesture.
    QPointF locationInView(QWidget* other) const;
    /// A disabled recognizer ignores input; disabling cancels a gesture in progress.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    /// Asked when the gesture is recognized; false makes it fail instead.
    std::function<bool(GestureRecognizer&)> shouldBegin;
    /// Called on recognition: once, with state ended, for discrete gestures
    /// (taps, swipes); with began and then ended or cancelled for a long press.
    std::function<void(GestureRecognizer&)> action;

signals:
    void stateChanged(brimlux::ui::GestureState state);

protected:
    GestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The view's input reduced to one pointer (first touch point or left
    // mouse button), in the view's coordinates; timestamps in milliseconds.
    virtual void pointerPressed(QPointF /*position*/, quint64 /*timestamp*/) {}
    virtual void pointerMoved(QPointF /*position*/, quint64 /*timestamp*/) {}
    virtual void pointerReleased(QPointF /*position*/, quint64 /*timestamp*/) {}
    virtual void pointerCancelled() {}
    /// Return true to keep the key from the view.
    virtual bool keyPressed(QKeyEvent& /*event*/) { return false; }
    virtual bool keyReleased(QKeyEvent& /*event*/) { return false; }
    virtual void wheelScrolled(QWheelEvent& /*event*/) {}
    /// Forget the last sequence; called when a new one starts.
    virtual void reset() {}

    /// Starts a new sequence unless a recognition is waiting for other
    /// recognizers to fail (then false: the input belongs to that sequence).
    bool startSequence();
    bool isTracking() const { return tracking_; }
    bool isWaitingForFailures() const { return pending_.has_value(); }
    void setLocation(QPointF position) { location_ = position; }
    QPointF viewCentre() const;

    /// The gesture is seen: ended for a discrete gesture, began for a
    /// continuous one. Waits while a recognizer it requires to fail is still
    /// deciding, then asks shouldBegin.
    void recognize(GestureState state);
    /// Later steps of a continuous gesture (changed, ended, cancelled).
    void advance(GestureState state);
    void fail();

private:
    friend void requireToFail(GestureRecognizer& waiting, GestureRecognizer& other);
    void prerequisiteChanged(GestureState state);
    void completeRecognition(GestureState state);
    void setState(GestureState state);

    QPointer<QWidget> view_;
    GestureState state_ = GestureState::possible;
    bool enabled_ = true;
    bool tracking_ = false;
    bool pointerDown_ = false;
    QPointF location_;
    std::optional<GestureState> pending_;
    std::vector<QPointer<GestureRecognizer>> mustFail_;
};

/// A tap (press and release with little movement) repeated a number of times
/// within the double-click interval. A focused view also takes Space, Return
/// or Enter as a single tap.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    TapGestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action);
    void setNumberOfTapsRequired(int taps);
    int numberOfTapsRequired() const { return tapsRequired_; }

protected:
    void pointerPressed(QPointF position, quint64 timestamp) override;
    void pointerMoved(QPointF position, quint64 timestamp) override;
    void pointerReleased(QPointF position, quint64 timestamp) override;
    void pointerCancelled() override;
    bool keyPressed(QKeyEvent& event) override;
    bool keyReleased(QKeyEvent& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int taps_ = 0;
    bool keyDown_ = false;
    QPointF firstPress_;
    QPointF lastPress_;
    QTimer* nextTapTimer_;
};

/// A press held still for a while: began when held long enough, ended on
/// release (cancelled if the input is taken away). Holding Space on a
/// focused view does the same; its auto-repeat is ignored.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    LongPressGestureRecognizer(QWidget* view, std::function<void(GestureRecognizer&)> action);
    /// Seconds; 0.5 by default.
    void setMinimumPressDuration(double seconds);
    /// How far the press may wander before it begins, in pixels; 10 by default.
    void setAllowableMovement(double points) { allowableMovement_ = points; }

protected:
    void pointerPressed(QPointF position, quint64 timestamp) override;
    void pointerMoved(QPointF position, quint64 timestamp) override;
    void pointerReleased(QPointF position, quint64 timestamp) override;
    void pointerCancelled() override;
    bool keyPressed(QKeyEvent& event) override;
    bool keyReleased(QKeyEvent& event) override;
    void reset() override;

private:
    double allowableMovement_ = 10.0;
    bool keyHeld_ = false;
    QPointF start_;
    QTimer* holdTimer_;
};

enum class SwipeDirection { left, right };

/// A quick, mostly horizontal stroke of more than 40 pixels in one direction:
/// a mouse drag or touch move, a horizontal two-finger scroll on a touchpad,
/// or the Left/Right arrow key on a focused view.
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    SwipeGestureRecognizer(QWidget* view, SwipeDirection direction, std::function<void(GestureRecognizer&)> action);
    SwipeDirection direction() const { return direction_; }

protected:
    void pointerPressed(QPointF position, quint64 timestamp) override;
    void pointerMoved(QPointF position, quint64 timestamp) override;
    void pointerReleased(QPointF position, quint64 timestamp) override;
    void pointerCancelled() override;
    bool keyPressed(QKeyEvent& event) override;
    void wheelScrolled(QWheelEvent& event) override;

private:
    bool matches(double dx) const;

    SwipeDirection direction_;
    QPointF start_;
    quint64 startTime_ = 0;
    double wheelDistance_ = 0.0;
    quint64 lastWheel_ = 0;
    bool wheelUsed_ = false;
};

/// `waiting` recognizes only once `other` has failed; when `other`
/// succeeds, `waiting` fails. (A single tap waiting for a double tap.)
void requireToFail(GestureRecognizer& waiting, GestureRecognizer& other);

}  // namespace brimlux::ui
