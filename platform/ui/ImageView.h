// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

namespace brimlux::ui {

enum class ViewContentMode { scaleAspectFit, scaleAspectFill, scaleToFill };

/// Shows one image, scaled to the view by its content mode, smoothly.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(QImage image);
    ViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(ViewContentMode mode);
    /// Photos keep their colours when the desktop inverts colours for accessibility.
    void setAccessibilityIgnoresInvertColors(bool ignores) { ignoresInvertColors_ = ignores; }
    bool accessibilityIgnoresInvertColors() const { return ignoresInvertColors_; }
    /// The rectangle, in view coordinates, the image is drawn into.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    /// The image scaled to what the view shows, made once per size.
    QPixmap scaled_;
    ViewContentMode contentMode_ = ViewContentMode::scaleAspectFill;
    bool ignoresInvertColors_ = false;
};

}  // namespace brimlux::ui
