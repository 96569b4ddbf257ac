// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace brimlux::ui {

/// A frosted backdrop: draws what lies behind it in its parent (the parent
/// itself and the siblings beneath it), blurred, under a dark translucent
/// tint; its children are drawn on top as usual. The blurred picture is kept
/// until the parent repaints outside this view, either resizes, or the view
/// moves; invalidateBackdrop() forces a new one. Without a parent only the
/// tint is drawn. Honours setCornerRadius().
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(QWidget* parent = nullptr);
    ~VisualEffectView() override;

    void setTintColor(QColor color);
    QColor tintColor() const { return tint_; }
    /// Blur radius in pixels of the backdrop.
    int blurRadius() const { return blurRadius_; }
    void invalidateBackdrop();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchParent(QWidget* parent);
    QImage renderBackdrop() const;

    QColor tint_{18, 18, 20, 150};
    int blurRadius_ = 24;
    QImage backdrop_;
    QWidget* watchedParent_ = nullptr;
    bool grabbing_ = false;
};

}  // namespace brimlux::ui
