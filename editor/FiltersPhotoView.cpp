// SPDX-License-Identifier: MIT
// The photo in its zooming view: fitting, centring, and the gestures on it.
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "editor/FiltersViewController.h"
#include "editor/PhotoDetail.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"

namespace brimlux {
namespace {

/// The zoom a double click or the keyboard returns to: the fitted photo, or
/// half size where the whole photo fits at less than that (a phone's photo on
/// a phone's screen).
double restingZoom(const ui::ScrollView& view) { return std::max(0.5, view.minimumZoomScale()); }

}  // namespace

QWidget* FiltersViewController::viewForZoomingInScrollView(ui::ScrollView&) { return photoImageView_; }

void FiltersViewController::scrollViewDidZoom(ui::ScrollView&) { updatePhotoConstraints(); }

void FiltersViewController::scrollViewDidScroll(ui::ScrollView&) { scheduleDetail(); }

void FiltersViewController::showOnPhotoView(const imaging::Picture& picture) {
    photoImageView_->setImage(ui::toQImage(picture));  // without the detail of what was shown before
    if (photoDetail_) photoDetail_->cancel();
    // New pixels, not a moving view: nothing to let go by, and the photo is
    // soft until its detail comes, so the detail is asked for at once.
    if (detailTimer_) detailTimer_->stop();
    refineZoomedPhoto();
}

uint64_t FiltersViewController::photoDetailRequests() const { return photoDetail_ ? photoDetail_->generation() : 0; }

void FiltersViewController::scheduleDetail() {
    if (detailTimer_) detailTimer_->start();
}

void FiltersViewController::refineZoomedPhoto() {
    if (!photoDetail_ || originalFullSizePhotoCI().empty()) return;
    const QImage& shown = photoImageView_->image();
    const imaging::IRect photo = originalFullSizePhotoCI().extent();
    if (shown.isNull() || photo.empty()) return;
    const QRectF frame(photoImageView_->geometry());
    const double ratio = photoImageView_->devicePixelRatioF();
    // Up to the preview's own resolution the preview is as sharp as the screen.
    if (frame.width() * ratio <= shown.width() * 1.02) {
        photoDetail_->cancel();
        photoImageView_->clearDetail();
        return;
    }
    const QRectF visible = frame.intersected(QRectF(QPointF(0, 0), QSizeF(photoZoomScrollView_->size())));
    if (visible.isEmpty()) return;
    PhotoDetailRequest request;
    // The detail of what the view shows: the preview's look, or the photo as it is.
    if (imageFiltered_ && !originalIsShown_ && shownLook_) {
        request.look = shownLook_->filter;
        request.dust = shownLook_->dust;
        request.intensity = shownLook_->intensity;
    }
    request.photo = originalFullSizePhotoCI();
    request.region = QRectF((visible.x() - frame.x()) / frame.width(), (visible.y() - frame.y()) / frame.height(),
                            visible.width() / frame.width(), visible.height() / frame.height());
    request.scale = std::min(1.0, frame.width() * ratio / photo.w);
    // The detail a person waits for goes before what may be wanted next.
    request.holdsBack = previewComposer();
    const bool covered = !photoImageView_->detail().isNull() && photoImageView_->detailRegion().contains(request.region) &&
                         std::abs(shownDetailScale_ - request.scale) < 1e-3;
    if (covered) return photoDetail_->cancel();
    photoDetail_->request(std::move(request));
}

void FiltersViewController::photoDetailRendered(const PhotoDetail& detail) {
    shownDetailScale_ = detail.scale;
    photoImageView_->setDetail(ui::toQImage(imaging::Picture(detail.bitmap)), detail.region);
    emit photoDetailShown();
}

void FiltersViewController::updateMinZoomScale() {
    if (!originalImage_ || photoImageView_->image().isNull()) return;
    const double imageWidth = originalImage_->width(), imageHeight = originalImage_->height();
    if (imageWidth <= 0 || imageHeight <= 0) return;
    photoZoomScrollView_->setZoomingViewSize({imageWidth, imageHeight});
    const double widthScale = photoZoomScrollView_->width() / imageWidth;
    const double heightScale = photoZoomScrollView_->height() / imageHeight;
    double minimum = std::min(widthScale, heightScale);
    if (!(minimum > 0)) return;  // not laid out yet
    photoZoomScrollView_->setMinimumZoomScale(minimum);
    // Room to look closely: three steps beyond the resting zoom.
    photoZoomScrollView_->setMaximumZoomScale(std::max(4.0, 3 * restingZoom(*photoZoomScrollView_)));
    // Each fitting must change the zoom, so that the photo is recentred even
    // when the size has not changed.
    if (minimum == lastZoomScale_) minimum += 0.000001;
    photoZoomScrollView_->setZoomScale(minimum);
    lastZoomScale_ = minimum;
    // A photo that fits at the view's first zoom (1) changes no zoom, and so
    // would never be told to centre.
    updatePhotoConstraints();
}

void FiltersViewController::updatePhotoConstraints() {
    if (!originalImage_ || photoImageView_->image().isNull()) return;
    const double zoom = photoZoomScrollView_->zoomScale();
    const double x = std::max((photoZoomScrollView_->width() - originalImage_->width() * zoom) * 0.5, 0.0);
    const double y = std::max((photoZoomScrollView_->height() - originalImage_->height() * zoom) * 0.5, 0.0);
    photoZoomScrollView_->setZoomingViewMargins({x, y, x, y});
    photoZoomScrollView_->layoutIfNeeded();
}

void FiltersViewController::photoDoubleTapWithGesture(ui::GestureRecognizer& gesture) {
    ui::ScrollView& view = *photoZoomScrollView_;
    const double resting = restingZoom(view);
    if (std::abs(view.zoomScale() - resting) < 1e-6) {
        // Three times closer, about the clicked point.
        const double target = 3 * resting;
        const QPointF p = gesture.locationInView(&view);
        const QPointF o = view.contentOffset();
        const double z = view.zoomScale();
        const double w = view.width(), h = view.height();
        const QPointF centre((p.x() + o.x() - view.zoomingViewMargins().left()) / z,
                             (p.y() + o.y() - view.zoomingViewMargins().top()) / z);
        const QSizeF size(w / target, h / target);
        view.zoomToRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), true);
    } else {
        view.setZoomScale(resting, true);
    }
}

void FiltersViewController::zoomStep(int direction) {
    ui::ScrollView& view = *photoZoomScrollView_;
    if (direction == 0) return view.setZoomScale(view.minimumZoomScale(), true);
    view.setZoomScale(view.zoomScale() * (direction > 0 ? 1.5 : 1 / 1.5), true);
}

void FiltersViewController::photoImageViewTappedWithGesture(ui::GestureRecognizer& gesture) {
    if (!imageFiltered_) return;
    switch (gesture.state()) {
        case ui::GestureState::began:
            originalIsShown_ = true;
            originalLabelView_->show();
            originalLabelView_->raise();
            showOnPhotoView(*originalImage_);
            foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.ShowOriginalImage"));
            break;
        case ui::GestureState::ended:
            originalIsShown_ = false;
            originalLabelView_->hide();
            if (visibleFilteredImage_) showOnPhotoView(*visibleFilteredImage_);
            break;
        case ui::GestureState::cancelled:
        case ui::GestureState::failed:
            // The hold was taken away (the window lost the pointer): the filtered
            // photo comes back, or the screen would keep showing the original.
            originalIsShown_ = false;
            originalLabelView_->hide();
            if (visibleFilteredImage_) showOnPhotoView(*visibleFilteredImage_);
            break;
        default: break;
    }
}

void FiltersViewController::dustSwipedLeftWithGesture(ui::GestureRecognizer&) { stepDust(+1); }

void FiltersViewController::dustSwipedRightWithGesture(ui::GestureRecognizer&) { stepDust(-1); }

void FiltersViewController::stepDust(int step) {
    if (!strip_.applied()) return;
    const int count = int(dustAvailable_.size());
    activeDust_ = ((activeDust_ + step) % count + count) % count;
    renderPreview(activeFilter(), currentDust(), previousIntensity_ / 100.0);
    const auto texture = engine::textureName(currentDust());
    showNotice(texture ? foundation::localizedText("FiltersVC.Dust.Name",
                                                   "Notice of the dust now laid over the photo; %1 is its name (D1 to D5)")
                             .arg(QString::fromStdString(*texture))
                       : foundation::localizedText("FiltersVC.Dust.None", "Notice that no dust is laid over the photo"));
}

}  // namespace brimlux
