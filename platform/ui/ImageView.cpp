// SPDX-License-Identifier: MIT
#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QPixmap>

namespace brimlux::ui {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void ImageView::setImage(QImage image) {
    image_ = std::move(image);
    scaled_ = QPixmap();
    detail_ = QImage();
    update();
}

void ImageView::setDetail(QImage detail, QRectF region) {
    detail_ = std::move(detail);
    detailRegion_ = region;
    update();
}

void ImageView::clearDetail() {
    if (detail_.isNull()) return;
    detail_ = QImage();
    update();
}

void ImageView::setContentMode(ViewContentMode mode) {
    contentMode_ = mode;
    scaled_ = QPixmap();
    update();
}

QRectF ImageView::imageRect() const {
    if (image_.isNull()) return {};
    const QSizeF imageSize = image_.deviceIndependentSize();
    QSizeF size = QSizeF(this->size());
    if (contentMode_ == ViewContentMode::scaleAspectFit) size = imageSize.scaled(size, Qt::KeepAspectRatio);
    if (contentMode_ == ViewContentMode::scaleAspectFill) size = imageSize.scaled(size, Qt::KeepAspectRatioByExpanding);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void ImageView::resizeEvent(QResizeEvent*) { scaled_ = QPixmap(); }

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    const QRectF target = imageRect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (target.size() * ratio).toSize();
    if (pixels.isEmpty()) return;
    painter.setClipRect(rect());
    if (pixels.width() > image_.width() || pixels.height() > image_.height()) {
        // Enlarged (a zoomed-in photo): drawn filtered straight from the image,
        // only where it shows, instead of keeping a copy many times its size.
        scaled_ = QPixmap();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    } else {
        if (scaled_.isNull() || scaled_.size() != pixels) {
            // Scale once with a proper filter rather than on every paint.
            scaled_ = QPixmap::fromImage(image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            scaled_.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(target.topLeft(), scaled_);
    }
    if (detail_.isNull()) return;
    const QRectF where(target.x() + detailRegion_.x() * target.width(), target.y() + detailRegion_.y() * target.height(),
                       detailRegion_.width() * target.width(), detailRegion_.height() * target.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The detail's pixels are whole device pixels at the zoom it was made for:
    // drawn there as they are, filtered only while the zoom moves on.
    painter.drawImage(where, detail_);
}

}  // namespace brimlux::ui
