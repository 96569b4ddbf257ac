// SPDX-License-Identifier: MIT
#include "platform/ui/ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"

namespace brimlux::ui {
namespace {

// Pans and zooms one child widget, supplied by the delegate, by moving and resizing it inside this
// view. The state is a zoom scale, a content offset and the margins, and layoutIfNeeded works out
// the child's geometry from them. Zooming input becomes an anchor, a content point held under a
// view point, which apply turns back into a clamped offset; panning sets the offset directly.
// Animated moves run through apply step by step, and a new move stops the running one first.
constexpr int kAnimationMs = 300;
// Content that overflows by less than this shows nothing new when scrolled,
// and a photo fitted by a computed zoom often overflows by a rounding error.
constexpr double kScrollTolerance = 0.5;
// A wheel notch (120 units) zooms by 2^(1/4), four notches double the zoom.
constexpr double kWheelUnitsPerDoubling = 480.0;
// A wheel notch scrolls this many points per line the desktop asks for.
constexpr double kPointsPerWheelLine = 20.0;

QPointF topLeft(const QMarginsF& margins) { return {margins.left(), margins.top()}; }

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

ScrollView::ScrollView(QWidget* parent) : QWidget(parent) {
    // Without this attribute Qt delivers no touch events here, only mouse input made from them,
    // and a pinch would never arrive.
    setAttribute(Qt::WA_AcceptTouchEvents);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only runs a progress from 0 to 1. The scale is interpolated by its ratio: from
    // 1 to 4, a progress of 0.5 gives 1 * 4^0.5 = 2. The view point stays fixed while the content
    // point under it slides in a straight line.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // The last step takes the stored target itself, so no rounding from pow is left in the
        // final scale.
        if (t >= 1.0) return apply(animationToScale_, animationTo_);
        // Zoom steps multiply, so they look even at every size.
        apply(animationFromScale_ * std::pow(animationToScale_ / animationFromScale_, t),
              {animationFrom_.content + (animationTo_.content - animationFrom_.content) * t, animationTo_.view});
    });
}

ScrollView::~ScrollView() = default;

void ScrollView::setDelegate(ScrollViewDelegate* delegate) {
    delegate_ = delegate;
    layoutIfNeeded();
}

// The delegate is asked on each call and the answer is not kept, so it may create or swap the view
// between calls.
QWidget* ScrollView::zoomingView() { return delegate_ ? delegate_->viewForZoomingInScrollView(*this) : nullptr; }

void ScrollView::setZoomingViewSize(QSizeF size) {
    zoomingViewSize_ = size;
    // Smaller content lowers the largest offset, so the old one is clamped again before the layout
    // uses it.
    contentOffset_ = clampedOffset(contentOffset_);
    layoutIfNeeded();
}

void ScrollView::setZoomingViewMargins(QMarginsF margins) {
    margins_ = margins;
    contentOffset_ = clampedOffset(contentOffset_);
    layoutIfNeeded();
}

double ScrollView::clampedZoom(double scale) const {
    // std::clamp needs its lower bound not to exceed the upper. With a minimum of 2 and a maximum
    // of 1 the inner max makes both bounds 2.
    return std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
}

void ScrollView::setMinimumZoomScale(double scale) {
    // Written as a negation so that NaN is refused along with zero and negatives. The scale must
    // stay positive because anchorAt divides by it.
    if (!(scale > 0)) return;
    minimumZoomScale_ = scale;
    // setZoomScale clamps by itself, so handing it the current scale is enough to bring that into
    // the new range.
    if (zoomingView() && clampedZoom(zoomScale_) != zoomScale_) setZoomScale(zoomScale_);
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (!(scale > 0)) return;
    maximumZoomScale_ = scale;
    if (zoomingView() && clampedZoom(zoomScale_) != zoomScale_) setZoomScale(zoomScale_);
}

QSizeF ScrollView::contentSize() const {
    return {zoomingViewSize_.width() * zoomScale_ + margins_.left() + margins_.right(),
            zoomingViewSize_.height() * zoomScale_ + margins_.top() + margins_.bottom()};
}

bool ScrollView::canScroll() const {
    const QSizeF content = contentSize();
    return content.width() > width() + kScrollTolerance || content.height() > height() + kScrollTolerance;
}

QPointF ScrollView::clampedOffset(QPointF offset) const {
    const QSizeF content = contentSize();
    // Content of 1200 points in a view of 800 gives offsets from 0 to 400. Content smaller than
    // the view leaves only 0, so it sits at the top left unless the margins centre it.
    return {std::clamp(offset.x(), 0.0, std::max(0.0, content.width() - width())),
            std::clamp(offset.y(), 0.0, std::max(0.0, content.height() - height()))};
}

QRectF ScrollView::zoomingViewFrame() const {
    return {margins_.left() - contentOffset_.x(), margins_.top() - contentOffset_.y(), zoomingViewSize_.width() * zoomScale_,
            zoomingViewSize_.height() * zoomScale_};
}

void ScrollView::layoutIfNeeded() {
    // This comes before the check for a view, because the cursor depends on the content size even
    // when there is no child to place.
    updateCursor();
    QWidget* view = zoomingView();
    if (!view) return;
    const QRectF frame = zoomingViewFrame();
    // The size is rounded apart from the position, so panning never changes it
    // (a new size makes the view scale its picture again).
    const QRect geometry(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                         int(std::lround(frame.height())));
    // Moves too small to change the rounded geometry end here without a scrollViewDidScroll. So
    // does a delegate that lays out again from that call with nothing changed.
    if (geometry == view->geometry()) return;
    view->setGeometry(geometry);
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

// ---- zooming and scrolling

ScrollView::Anchor ScrollView::anchorAt(QPointF viewPoint) const {
    // The inverse of the placement in zoomingViewFrame. With offset 50, margin 20 and zoom 2, view
    // position 100 lies over content position (100 + 50 - 20) / 2 = 65.
    return {(viewPoint + contentOffset_ - topLeft(margins_)) / zoomScale_, viewPoint};
}

ScrollView::Anchor ScrollView::centreAnchor() const { return anchorAt(QPointF(width() / 2.0, height() / 2.0)); }

void ScrollView::apply(double scale, const Anchor& anchor) {
    // Reads the zoom and margins when called, so the second call below sees what the delegate
    // changed. Content position 65 held at view position 100 with margin 20 needs offset 65 * 3 +
    // 20 - 100 = 115 at zoom 3. The scale itself is not clamped in apply; callers pass one already
    // in range.
    auto offsetFor = [&] { return clampedOffset(anchor.content * zoomScale_ + topLeft(margins_) - anchor.view); };
    const bool zoomed = scale != zoomScale_;
    zoomScale_ = scale;
    contentOffset_ = offsetFor();
    layoutIfNeeded();
    if (!zoomed || !delegate_) return;
    const QMarginsF margins = margins_;
    delegate_->scrollViewDidZoom(*this);
    // A delegate that centres a small photo moves the margins here; the point
    // under the fingers stays where it was all the same.
    if (margins_ != margins) {
        contentOffset_ = offsetFor();
        layoutIfNeeded();
    }
}

void ScrollView::stopAnimation() { animation_->stop(); }

void ScrollView::moveTo(double scale, const Anchor& anchor, bool animated) {
    stopAnimation();
    if (!animated || !animationsEnabled()) return apply(scale, anchor);
    animationFromScale_ = zoomScale_;
    animationToScale_ = scale;
    // Both ends of the animation use the same view point: this is the content under it now, and
    // the target is the content that should end up there.
    animationFrom_ = anchorAt(anchor.view);
    animationTo_ = anchor;
    animation_->start();
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (!zoomingView() || !(scale > 0)) return;
    // Stopped before the comparison, so asking for the current scale still halts a running zoom
    // where it is.
    stopAnimation();
    const double target = clampedZoom(scale);
    if (target == zoomScale_) return;
    moveTo(target, centreAnchor(), animated);
}

void ScrollView::zoomToRect(QRectF rect, bool animated) {
    if (!zoomingView() || (rect.width() <= 0 && rect.height() <= 0)) return;
    // A side without length gives an infinite ratio and leaves the choice to the other. The
    // smaller ratio wins so that the whole rectangle fits: 200 by 100 in a view of 800 by 600
    // gives 4 and 6, so the zoom is 4.
    const double byWidth = rect.width() > 0 ? width() / rect.width() : HUGE_VAL;
    const double byHeight = rect.height() > 0 ? height() / rect.height() : HUGE_VAL;
    moveTo(clampedZoom(std::min(byWidth, byHeight)), {rect.center(), QPointF(width() / 2.0, height() / 2.0)}, animated);
}

void ScrollView::setContentOffset(QPointF offset, bool animated) {
    const QPointF target = clampedOffset(offset);
    if (!animated || !animationsEnabled()) {
        stopAnimation();
        contentOffset_ = target;
        layoutIfNeeded();
        return;
    }
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The target offset is restated as the content point that will lie at the centre. Start and
    // end scale are equal, so the steps only pan and the delegate hears of no zoom.
    moveTo(zoomScale_, {(target + centre - topLeft(margins_)) / zoomScale_, centre}, true);
}

void ScrollView::zoomBy(double factor, QPointF viewPoint) {
    if (!zoomingView() || !(factor > 0)) return;
    stopAnimation();
    apply(clampedZoom(zoomScale_ * factor), anchorAt(viewPoint));
}

// ---- input

void ScrollView::updateCursor() {
    if (canScroll()) {
        const Qt::CursorShape shape = panning_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape) setCursor(shape);
    } else if (testAttribute(Qt::WA_SetCursor)) {
        // Dropping the cursor, rather than setting an arrow, lets the parent's cursor show again.
        unsetCursor();
    }
}

void ScrollView::mousePressEvent(QMouseEvent* event) {
    // Content that fits leaves the press to the others who watch this view.
    if (event->button() != Qt::LeftButton || !canScroll()) return event->ignore();
    stopAnimation();
    panning_ = true;
    panStart_ = event->position();
    panStartOffset_ = contentOffset_;
    updateCursor();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!panning_) return event->ignore();
    // Measured from the press, not from the last event, so clamping loses nothing. From offset 50,
    // a drag of 80 to the right stops at 0, and coming back to 40 gives 10.
    setContentOffset(panStartOffset_ - (event->position() - panStart_));
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (!panning_ || event->button() != Qt::LeftButton) return event->ignore();
    panning_ = false;
    updateCursor();
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (!zoomingView()) return event->ignore();
        // The exponential keeps the factor positive in both directions, and a notch down undoes a
        // notch up: about 1.19 and 0.84.
        zoomBy(std::exp2(event->angleDelta().y() / kWheelUnitsPerDoubling), event->position());
        return;
    }
    if (!canScroll()) return event->ignore();
    // Pixel deltas from a touchpad are used as they are. Otherwise a notch of 120 units at three
    // lines scrolls 120 / 120 * 3 * 20 = 60 points.
    QPointF delta = !event->pixelDelta().isNull()
                        ? QPointF(event->pixelDelta())
                        : QPointF(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * kPointsPerWheelLine;
    // A plain mouse has only a vertical wheel: it scrolls a photo that is only too wide.
    const QSizeF content = contentSize();
    if (content.height() <= height() + kScrollTolerance && delta.x() == 0) delta = {delta.y(), 0};
    stopAnimation();
    setContentOffset(contentOffset_ - delta);
}

bool ScrollView::touchEvent(QTouchEvent* event) {
    if (event->type() == QEvent::TouchCancel) {
        pinching_ = panning_ = false;
        updateCursor();
        return true;
    }
    const bool zoomable = zoomingView() && maximumZoomScale_ > minimumZoomScale_;
    if (event->type() == QEvent::TouchBegin) {
        // Nothing to do with it: Qt turns it into mouse input for the others.
        if (!zoomable && !canScroll()) {
            event->ignore();
            return false;
        }
        pinching_ = panning_ = false;
    }
    QPointF fingers[2];
    int down = 0;
    for (const QEventPoint& point : event->points()) {
        // A finger just lifted is still listed in the event and must not count as down.
        if (point.state() == QEventPoint::Released) continue;
        if (down < 2) fingers[down] = point.position();
        ++down;
    }
    if (down >= 2 && zoomable) {
        const QPointF centre = (fingers[0] + fingers[1]) / 2;
        const double apart = distance(fingers[0], fingers[1]);
        if (!pinching_) {
            stopAnimation();
            pinching_ = true;
            panning_ = false;
            // At least 1, because later distances are divided by it and two fingers can report the
            // same spot. Starting 100 apart at scale 1, a spread to 250 asks for 2.5.
            pinchStartDistance_ = std::max(apart, 1.0);
            pinchStartScale_ = zoomScale_;
            pinchContent_ = anchorAt(centre).content;
        }
        // The content point between the fingers follows them as they spread and move.
        apply(clampedZoom(pinchStartScale_ * apart / pinchStartDistance_), {pinchContent_, centre});
    } else if (down == 1) {
        // After a pinch the finger left behind pans from where it is.
        if (pinching_ || (!panning_ && canScroll())) {
            pinching_ = false;
            panning_ = canScroll();
            // A fresh start point and offset keep the content from jumping from the pinch centre
            // to the remaining finger.
            panStart_ = fingers[0];
            panStartOffset_ = contentOffset_;
            if (panning_) stopAnimation();
        } else if (panning_) {
            setContentOffset(panStartOffset_ - (fingers[0] - panStart_));
        }
    } else if (down == 0) {
        pinching_ = panning_ = false;
    }
    updateCursor();
    event->accept();
    return true;
}

bool ScrollView::nativeGestureEvent(QNativeGestureEvent* event) {
    // Passed on from the widget under the pointer, it keeps that widget's local position.
    const QPointF position = mapFromGlobal(event->globalPosition());
    switch (event->gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            if (!zoomingView()) return false;
            stopAnimation();
            return true;
        // A value of 0.05 multiplies the zoom by 1.05; zoomBy ignores a factor that is not
        // positive.
        case Qt::ZoomNativeGesture:
            if (!zoomingView()) return false;
            // The value is the change of scale since the last event.
            zoomBy(1.0 + event->value(), position);
            return true;
        default: return false;
    }
}

bool ScrollView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: return touchEvent(static_cast<QTouchEvent*>(event));
        case QEvent::NativeGesture: {
            const bool handled = nativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
            // The accepted flag follows the result, so a gesture not handled here can go on to the
            // parent.
            event->setAccepted(handled);
            return handled;
        }
        default: return QWidget::event(event);
    }
}

void ScrollView::paintEvent(QPaintEvent*) {
    // A style sheet's background, as a plain widget would draw it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A larger view lowers the largest offset, so content scrolled to its far edge is pulled back;
    // the zoom stays.
    contentOffset_ = clampedOffset(contentOffset_);
    layoutIfNeeded();
}

}  // namespace brimlux::ui
