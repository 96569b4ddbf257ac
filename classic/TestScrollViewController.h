// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace Ui {
class TestScrollViewController;
}

namespace brimlux::ui {
class ImageView;
}

namespace brimlux::classic {

/// An image in a zooming scroll view, fitted to the view whenever it appears
/// or changes size, and kept centred by its four edge margins at every zoom.
class TestScrollViewController : public ui::ViewController, public ui::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit TestScrollViewController(QWidget* parent = nullptr);
    ~TestScrollViewController() override;

    QPointer<ui::ScrollView> scrollView;
    /// The zooming view; its image is the one the form names.
    QPointer<ui::ImageView> imageView;
    /// The zoom scale that the last fit set.
    double lastZoomScale = -1;

    void setupView() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) override;

    QWidget* viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;

    /// Zooms so that the whole image fits the view, never beyond its own size.
    void updateMinZoomScaleForSize();
    /// Equal margins around an image smaller than the view; none around a larger one.
    void updateConstraintsForSize();

private:
    std::unique_ptr<Ui::TestScrollViewController> form_;
};

}  // namespace brimlux::classic
