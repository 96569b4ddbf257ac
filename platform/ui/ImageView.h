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
    /// Also takes away the detail: it belonged to the image before.
    void setImage(QImage image);
    /// A sharper picture of part of the image, drawn over it where that part
    /// is: `region` is in fractions of the image's width and height, the top
    /// left corner at (0, 0). A zoomed-in photo shows its own pixels there.
    void setDetail(QImage detail, QRectF region);
    void clearDetail();
    const QImage& detail() const { return detail_; }
    QRectF detailRegion() const { return detailRegion_; }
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
    QImage detail_;
    QRectF detailRegion_;
    /// The image scaled to what the view shows, made once per size.
    QPixmap scaled_;
    ViewContentMode contentMode_ = ViewContentMode::scaleAspectFill;
    bool ignoresInvertColors_ = false;
};

}  // namespace brimlux::ui
