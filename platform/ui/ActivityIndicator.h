// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace brimlux::ui {

/// A spinner for work of unknown length: an arc turning about the centre of
/// the widget, white unless told otherwise.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    /// When true (the default) the indicator is hidden while stopped.
    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setColor(QColor color);
    QColor color() const { return color_; }

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::white;
    bool hidesWhenStopped_ = true;
    double angle_ = 0.0;
    QVariantAnimation* spin_;
};

}  // namespace brimlux::ui
