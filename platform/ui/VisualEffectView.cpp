// SPDX-License-Identifier: MIT
#include "platform/ui/VisualEffectView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace brimlux::ui {
namespace {

// Blurring a picture shrunk by this factor costs a sixteenth and looks the same.
constexpr int kShrink = 4;

// One horizontal then one vertical running-sum pass over premultiplied ARGB.
void boxBlur(QImage& image, int radius) {
    if (radius < 1) return;
    const int w = image.width(), h = image.height();
    std::vector<QRgb> line(static_cast<size_t>(std::max(w, h)));
    // Blurs count lines of the given length; pixelAt maps line and position to a pixel, so the
    // same code serves rows and columns. Each line is copied first because the results overwrite
    // pixels the window still has to read.
    auto pass = [&](int count, int length, auto pixelAt) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) line[static_cast<size_t>(j)] = *pixelAt(i, j);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](QRgb p, int sign) {
                sum[0] += sign * qAlpha(p), sum[1] += sign * qRed(p), sum[2] += sign * qGreen(p), sum[3] += sign * qBlue(p);
            };
            // Positions beyond either end repeat the edge pixel, so the window always holds 2 *
            // radius + 1 samples and the borders do not darken.
            auto at = [&](int j) { return line[static_cast<size_t>(std::clamp(j, 0, length - 1))]; };
            for (int j = -radius; j <= radius; ++j) add(at(j), 1);
            const int n = 2 * radius + 1;
            // Sliding the window adds one pixel and drops one, so the cost per pixel does not grow
            // with the radius. With radius 1, the values 0, 0, 90, 0 become 0, 30, 30, 30.
            for (int j = 0; j < length; ++j) {
                *pixelAt(i, j) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
                add(at(j + radius + 1), 1);
                add(at(j - radius), -1);
            }
        }
    };
    pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
}

}  // namespace

// The base constructor set the parent before this class's event() could be reached, so the filter
// is installed here.
VisualEffectView::VisualEffectView(QWidget* parent) : QWidget(parent) { watchParent(parent); }

VisualEffectView::~VisualEffectView() { watchParent(nullptr); }

void VisualEffectView::setTintColor(QColor color) {
    tint_ = color;
    update();
}

void VisualEffectView::invalidateBackdrop() {
    // A null image means out of date; the next paintEvent() renders it again.
    backdrop_ = QImage();
    update();
}

// Moves the event filter from the old parent to the new one; null only removes it. The backdrop
// showed the old parent's content, so it goes too.
void VisualEffectView::watchParent(QWidget* parent) {
    if (watchedParent_ == parent) return;
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parent;
    if (watchedParent_) watchedParent_->installEventFilter(this);
    backdrop_ = QImage();
}

bool VisualEffectView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange: watchParent(parentWidget()); break;
        // The backdrop shows the part of the parent under this view, so a new position or size
        // makes it stale.
        case QEvent::Move:
        case QEvent::Resize: backdrop_ = QImage(); break;
        default: break;
    }
    return QWidget::event(event);
}

bool VisualEffectView::eventFilter(QObject* watched, QEvent* event) {
    // Paint events during a grab come from renderBackdrop() rendering the parent, not from changed
    // content.
    if (watched == watchedParent_ && !grabbing_) {
        if (event->type() == QEvent::Resize) {
            backdrop_ = QImage();
        } else if (event->type() == QEvent::Paint) {
            // Our own repaints make the parent repaint beneath us; only a
            // repaint reaching outside this view means its content changed.
            const QRegion outside = static_cast<QPaintEvent*>(event)->region() - QRegion(geometry());
            if (!outside.isEmpty()) backdrop_ = QImage();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QImage VisualEffectView::renderBackdrop() const {
    QWidget* parent = parentWidget();
    const qreal dpr = devicePixelRatioF();
    QImage picture((size() * dpr), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const QRegion area(geometry());
        // The parent alone, then the siblings stacked beneath this view.
        parent->render(&painter, QPoint(), area, QWidget::DrawWindowBackground);
        // Children are listed from bottom to top, so stopping at this view leaves out the siblings
        // above it.
        for (QObject* child : parent->children()) {
            if (child == this) break;
            auto* sibling = qobject_cast<QWidget*>(child);
            if (!sibling || sibling->isWindow() || !sibling->isVisibleTo(parent) || !sibling->geometry().intersects(geometry()))
                continue;
            // The overlap is in the parent's coordinates; subtracting a position converts it to
            // that widget's. With this view at (100, 100) and a sibling at (80, 90), an overlap
            // starting at (100, 100) is read from (20, 10) in the sibling and painted at (0, 0)
            // here.
            const QRect overlap = sibling->geometry().intersected(geometry());
            sibling->render(&painter, overlap.topLeft() - pos(), QRegion(overlap.translated(-sibling->pos())),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    // At least one pixel each way, so a very thin view still gives an image to blur.
    const QSize small((picture.size() / kShrink).expandedTo(QSize(1, 1)));
    QImage blurred = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Converted to pixels of the shrunk picture and halved, since two passes follow: a blur radius
    // of 20 at a ratio of 2 gives 40 / 8 = 5.
    const int radius = std::max(1, static_cast<int>(blurRadius_ * dpr) / (kShrink * 2));
    boxBlur(blurred, radius);
    boxBlur(blurred, radius);  // two box passes approach a Gaussian
    QImage result = blurred.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture is in device pixels; the ratio makes drawImage() show it at the view's logical
    // size.
    result.setDevicePixelRatio(dpr);
    return result;
}

void VisualEffectView::paintEvent(QPaintEvent*) {
    // A paint arriving during our own grab must neither draw into it nor start another.
    if (grabbing_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (parentWidget() && backdrop_.isNull() && blurRadius_ > 0) {
        grabbing_ = true;
        backdrop_ = renderBackdrop();
        grabbing_ = false;
    }
    if (!backdrop_.isNull()) painter.drawImage(QPoint(0, 0), backdrop_);
    // Drawn over the backdrop, or alone when there is no parent or no blur to render one.
    painter.fillRect(rect(), tint_);
}

}  // namespace brimlux::ui
