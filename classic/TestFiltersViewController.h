// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

#include <memory>
#include <optional>

#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/ui/ViewController.h"

namespace Ui {
class TestFiltersViewController;
}

namespace brimlux::ui {
class ImageView;
}

namespace brimlux::classic {

/// Switches a vignette on and off over the bundle's "Test" image, rendered
/// anew each time it is switched on.
class TestFiltersViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit TestFiltersViewController(QWidget* parent = nullptr);
    ~TestFiltersViewController() override;

    QPointer<ui::ImageView> imageView;
    /// The test image; empty when the bundle lacks it, and then the screen
    /// shows nothing and its button does nothing.
    imaging::Picture img;
    std::optional<imaging::Image> imgCI;
    std::optional<double> scale;
    std::optional<imaging::Orientation> orientation;
    /// Whether the next action shows the vignette.
    bool on = true;

    void setupView() override;
    void viewDidLoad() override;
    /// The form's button: the vignette and the plain image in turn.
    void action();

private:
    void showVignette();

    std::unique_ptr<Ui::TestFiltersViewController> form_;
};

}  // namespace brimlux::classic
