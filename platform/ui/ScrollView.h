// SPDX-License-Identifier: MIT
#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QNativeGestureEvent;
class QTouchEvent;
class QVariantAnimation;
class QWheelEvent;

namespace brimlux::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// The child that zooms; nullptr: the scroll view does not zoom.
    virtual QWidget* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    /// After every change of the zoom scale (also each step of an animated zoom).
    virtual void scrollViewDidZoom(ScrollView&) {}
    /// After every move of the zooming view within the scroll view: a pan, a
    /// zoom, a change of margins or size.
    virtual void scrollViewDidScroll(ScrollView&) {}
};

/// A view onto a larger content that pans and zooms: the content is one child
/// (the zooming view) at zoomingViewSize times the zoom scale, with margins
/// around it. The scroll view places that child; what it draws is the child's
/// business.
///
/// Input: a mouse or one-finger drag pans and the wheel scrolls, but only
/// while the content is larger than the view, so that otherwise the drag
/// belongs to whoever else watches this view (gesture recognizers see every
/// event either way). Ctrl+wheel, a touchpad pinch and a two-finger pinch zoom
/// about where they happen. Main thread only.
class ScrollView : public QWidget {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    void setDelegate(ScrollViewDelegate* delegate);  // not owned
    ScrollViewDelegate* delegate() const { return delegate_; }

    /// Size of the zooming view at zoom scale 1, in points.
    void setZoomingViewSize(QSizeF size);
    QSizeF zoomingViewSize() const { return zoomingViewSize_; }
    /// The zooming view's distances to the content's four edges. Applied at once.
    void setZoomingViewMargins(QMarginsF margins);
    QMarginsF zoomingViewMargins() const { return margins_; }

    double zoomScale() const { return zoomScale_; }
    /// Clamped to [minimumZoomScale, maximumZoomScale], about the centre of the
    /// view; a change calls scrollViewDidZoom (synchronously when not
    /// animated); the content offset is then clamped into range. Nothing
    /// happens without a zooming view.
    void setZoomScale(double scale, bool animated = false);
    /// Default 1. A zoom outside a new range is brought into it at once. Where
    /// the maximum is below the minimum, the minimum wins.
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    /// Zooms so that `rect` (in the zooming view's unscaled coordinates) fills
    /// the bounds as far as the zoom range allows, centred on it as far as the
    /// content allows.
    void zoomToRect(QRectF rect, bool animated);

    /// Clamped to [0, contentSize - bounds].
    QPointF contentOffset() const { return contentOffset_; }
    void setContentOffset(QPointF offset, bool animated = false);
    /// zoomingViewSize * zoomScale plus the margins.
    QSizeF contentSize() const;
    /// Whether the content is larger than the bounds in some direction (so a drag pans).
    bool canScroll() const;
    /// Frame of the zooming view in this view's coordinates.
    QRectF zoomingViewFrame() const;
    /// Lays out the zooming view now. Every change of zoom, offset, margins or
    /// size does it too; this is for a zooming view the delegate has just made.
    void layoutIfNeeded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// A point of the zooming view (unscaled) held under a point of this view.
    struct Anchor {
        QPointF content;
        QPointF view;
    };

    QWidget* zoomingView();
    double clampedZoom(double scale) const;
    QPointF clampedOffset(QPointF offset) const;
    Anchor centreAnchor() const;
    Anchor anchorAt(QPointF viewPoint) const;
    /// Sets the zoom and the offset that keeps `anchor` in place, clamped; tells
    /// the delegate of a zoom change, which may move the margins, and holds the
    /// anchor against them.
    void apply(double scale, const Anchor& anchor);
    /// Goes to `scale` with `anchor` in place, over a short animation when
    /// asked for and animations are on.
    void moveTo(double scale, const Anchor& anchor, bool animated);
    void stopAnimation();
    /// Zooms by `factor` about `viewPoint` (pinches, Ctrl+wheel).
    void zoomBy(double factor, QPointF viewPoint);
    bool touchEvent(QTouchEvent* event);
    bool nativeGestureEvent(QNativeGestureEvent* event);
    void updateCursor();

    ScrollViewDelegate* delegate_ = nullptr;
    QSizeF zoomingViewSize_;
    QMarginsF margins_;
    double zoomScale_ = 1.0;
    double minimumZoomScale_ = 1.0;
    double maximumZoomScale_ = 1.0;
    QPointF contentOffset_;

    QVariantAnimation* animation_ = nullptr;
    double animationFromScale_ = 1.0, animationToScale_ = 1.0;
    Anchor animationFrom_, animationTo_;

    bool panning_ = false;
    QPointF panStart_;
    QPointF panStartOffset_;
    /// A two-finger pinch: its start, and the content point between the fingers.
    bool pinching_ = false;
    double pinchStartDistance_ = 0.0;
    double pinchStartScale_ = 1.0;
    QPointF pinchContent_;
};

}  // namespace brimlux::ui
