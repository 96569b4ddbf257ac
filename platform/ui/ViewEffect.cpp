// SPDX-License-Identifier: MIT
#include "platform/ui/ViewEffect.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace brimlux::ui {

// Draws a widget through a pixmap of itself, applying opacity, scale and rounded clip in one pass.
// The setters bring their values into range, ignore a value that changes nothing and otherwise ask
// for a repaint, which ends in draw(). With nothing to apply, draw() paints the source directly
// and skips the pixmap.
void ViewEffect::setOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void ViewEffect::setScale(double scale) {
    scale = std::max(scale, 0.0);
    if (scale == scale_) return;
    scale_ = scale;
    // The drawn area grows or shrinks with the scale: the parent must repaint
    // the union of the old and new areas.
    updateBoundingRect();
    update();
}

void ViewEffect::setCornerRadius(double radius, bool clipsToBounds) {
    radius = std::max(radius, 0.0);
    if (radius == cornerRadius_ && clipsToBounds == clipsToBounds_) return;
    cornerRadius_ = radius;
    clipsToBounds_ = clipsToBounds;
    update();
}

ViewEffect* ViewEffect::of(QWidget* widget) {
    // The cast is null both without an effect and with one of another class.
    if (auto* effect = qobject_cast<ViewEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new ViewEffect;
    widget->setGraphicsEffect(effect);  // the widget owns it
    return effect;
}

const ViewEffect* ViewEffect::find(const QWidget* widget) { return qobject_cast<const ViewEffect*>(widget->graphicsEffect()); }

QRectF ViewEffect::boundingRectFor(const QRectF& sourceRect) const {
    // Shrinking stays inside the source. At scale 1.2 a 100 by 50 source needs 120 by 60, so 10
    // more on the left and right and 5 more above and below.
    if (scale_ <= 1.0) return sourceRect;
    const QPointF centre = sourceRect.center();
    const QSizeF size = sourceRect.size() * scale_;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// A radius without clipping changes nothing drawn here, so it still counts as identity.
bool ViewEffect::isIdentity() const { return opacity_ >= 1.0 && scale_ == 1.0 && (cornerRadius_ <= 0.0 || !clipsToBounds_); }

void ViewEffect::draw(QPainter* painter) {
    if (isIdentity()) {
        drawSource(painter);
        return;
    }
    if (opacity_ <= 0.0 || scale_ <= 0.0) return;

    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF centre = source.center();

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scale_ != 1.0);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Multiplied, so an opacity already set on the painter is kept.
    painter->setOpacity(painter->opacity() * opacity_);
    // Moves the centre to the origin, scales, and moves it back: at scale 0.5 a point 10 right of
    // the centre lands 5 right of it.
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    // Set after the scaling, so the corners scale too: a radius of 12 at scale 0.5 is drawn as 6.
    if (cornerRadius_ > 0.0 && clipsToBounds_) {
        QPainterPath clip;
        clip.addRoundedRect(source, cornerRadius_, cornerRadius_);
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

}  // namespace brimlux::ui
