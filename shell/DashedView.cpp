// SPDX-License-Identifier: MIT
#include "shell/DashedView.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Colors.h"

namespace brimlux {

// Draws a rule from a list of strokes. Each paint rebuilds the list for the widget's current
// width, then strokes it in order. Building needs no painter, so the list can also be made and
// read without painting.
DashedView::DashedView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void DashedView::drawRect(const QRectF& rect) {
    const double width = rect.width();
    // Replaced, never added to: redrawing must not pile strokes up.
    sublayers_.clear();
    // Round caps add 1 at each end of the 0.1 dash, making dots that repeat every 6.825.
    sublayers_.push_back({Colors::outline(), 2, {0.1, 6.725}, true, {{0, 0}, {width, 0}}});
    sublayers_.push_back({Colors::outline(), 2, {}, true, {{width, 0}, {width, -6}}});
}

void DashedView::paintEvent(QPaintEvent*) {
    drawRect(QRectF(rect()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tick's end at -6 lands on 1, leaving room for its round cap.
    painter.translate(0, kTopMargin);
    for (const ShapeLayer& layer : sublayers_) {
        QPen pen(layer.strokeColor, layer.lineWidth);
        pen.setCapStyle(layer.roundCap ? Qt::RoundCap : Qt::FlatCap);
        if (!layer.lineDashPattern.empty()) {
            // Qt measures dashes in line widths.
            QList<qreal> pattern;
            // At width 2, 0.1 and 6.725 become 0.05 and 3.3625.
            for (double length : layer.lineDashPattern) pattern << length / layer.lineWidth;
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(layer.path.front());
        for (size_t i = 1; i < layer.path.size(); ++i) path.lineTo(layer.path[i]);
        painter.drawPath(path);
    }
}

}  // namespace brimlux
