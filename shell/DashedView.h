// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace brimlux {

/// One stroke the dotted rule is made of.
struct ShapeLayer {
    QColor strokeColor;
    double lineWidth = 1;
    /// Dash and gap lengths; empty for a solid stroke.
    std::vector<double> lineDashPattern;
    bool roundCap = false;
    std::vector<QPointF> path;
};

/// A decorative rule: a row of round dots along the top edge and a short tick
/// rising at the right end. Layouts place it; it draws itself.
///
/// The tick rises 6 points above the rule and a widget cannot draw outside
/// itself, so the rule's line lies `kTopMargin` points below the widget's top.
class DashedView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTopMargin = 7;

    explicit DashedView(QWidget* parent = nullptr);

    /// Rebuilds the strokes for a width of `rect.width()` (x and y are ignored).
    void drawRect(const QRectF& rect);
    /// The strokes, in rule coordinates (y grows downwards, the rule on y = 0).
    const std::vector<ShapeLayer>& sublayers() const { return sublayers_; }

    QSize sizeHint() const override { return {100, int(kTopMargin) + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ShapeLayer> sublayers_;
};

}  // namespace brimlux
