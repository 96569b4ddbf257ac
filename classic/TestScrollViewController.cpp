// SPDX-License-Identifier: MIT
#include "classic/TestScrollViewController.h"

#include <QPushButton>

#include <algorithm>

#include "classic/ClassicScenes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "ui_TestScrollViewController.h"

namespace brimlux::classic {
namespace {

/// The image's size in points, as the scroll view measures its content.
QSizeF pointSize(const QImage& image) { return image.deviceIndependentSize(); }

}  // namespace

TestScrollViewController::TestScrollViewController(QWidget* parent) : ui::ViewController(parent) {}

TestScrollViewController::~TestScrollViewController() = default;

void TestScrollViewController::setupView() {
    setUpForm(*this, form_);
    scrollView = form_->scrollView;
    imageView = form_->imageView;
    imageView->setContentMode(ui::ViewContentMode::scaleToFill);
    // The form names the image, as a storyboard sets an image view's image.
    const QByteArray name = imageView->property("imageName").toString().toUtf8();
    if (!name.isEmpty()) imageView->setImage(ui::toQImage(bundledImage(name.constData())));
    // Room to look closer than the image's own size.
    scrollView->setMaximumZoomScale(4);
}

void TestScrollViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    scrollView->setDelegate(this);
    updateMinZoomScaleForSize();
}

void TestScrollViewController::viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    QPointer<TestScrollViewController> self(this);
    coordinator.animateAlongsideTransition([self] {
        if (self) self->updateMinZoomScaleForSize();
    });
}

QWidget* TestScrollViewController::viewForZoomingInScrollView(ui::ScrollView&) { return imageView; }

void TestScrollViewController::scrollViewDidZoom(ui::ScrollView&) { updateConstraintsForSize(); }

void TestScrollViewController::updateMinZoomScaleForSize() {
    const QImage& image = imageView->image();
    if (image.isNull()) return;
    const QSizeF imageSize = pointSize(image);
    scrollView->setZoomingViewSize(imageSize);
    double fit = std::min(scrollView->height() / imageSize.height(), scrollView->width() / imageSize.width());
    fit = std::min(fit, 1.0);
    scrollView->setMinimumZoomScale(fit * 0.3);
    // Every fit must change the zoom, so that the image is centred again even
    // when the size has not changed.
    if (fit == lastZoomScale) fit += 0.000001;
    scrollView->setZoomScale(fit);
    lastZoomScale = fit;
    // A fit that lands on the zoom the view already had is no zoom, and would
    // leave the image uncentred (the first fit of an image smaller than the view).
    updateConstraintsForSize();
}

void TestScrollViewController::updateConstraintsForSize() {
    const QImage& image = imageView->image();
    if (image.isNull()) return;
    const QSizeF imageSize = pointSize(image);
    const double zoom = scrollView->zoomScale();
    const double x = std::max((scrollView->width() - imageSize.width() * zoom) * 0.5, 0.0);
    const double y = std::max((scrollView->height() - imageSize.height() * zoom) * 0.5, 0.0);
    scrollView->setZoomingViewMargins({x, y, x, y});
    scrollView->layoutIfNeeded();
}

}  // namespace brimlux::classic
