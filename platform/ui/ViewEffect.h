// SPDX-License-Identifier: MIT
#pragma once

#include <QGraphicsEffect>

namespace brimlux::ui {

/// The one graphics effect a widget can carry, drawing it with our opacity,
/// scale about its centre and rounded clip together.
class ViewEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ViewEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    double scale() const { return scale_; }
    void setScale(double scale);
    double cornerRadius() const { return cornerRadius_; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setCornerRadius(double radius, bool clipsToBounds);

    /// The effect of `widget`, made and installed on first use. Another
    /// effect already on the widget is replaced.
    static ViewEffect* of(QWidget* widget);
    static const ViewEffect* find(const QWidget* widget);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    bool isIdentity() const;

    double opacity_ = 1.0;
    double scale_ = 1.0;
    double cornerRadius_ = 0.0;
    bool clipsToBounds_ = true;
};

}  // namespace brimlux::ui
