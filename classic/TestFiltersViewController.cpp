// SPDX-License-Identifier: MIT
#include "classic/TestFiltersViewController.h"

#include <QPushButton>
#include <QShortcut>

#include "classic/ClassicScenes.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "ui_TestFiltersViewController.h"

namespace brimlux::classic {

// Shows one bundled image and swaps a vignetted rendering of it in and out as the button is
// clicked. setupView has to run before viewDidLoad, because it supplies the imageView that
// viewDidLoad fills. viewDidLoad also keeps the stored pixels, scale and orientation, from which
// showVignette builds its result. The on flag decides whether action shows that result or the
// plain image.
TestFiltersViewController::TestFiltersViewController(QWidget* parent)
    : ui::ViewController(parent), img(bundledImage(kTestImageName)) {}

TestFiltersViewController::~TestFiltersViewController() = default;

void TestFiltersViewController::setupView() {
    setUpForm(*this, form_);
    imageView = form_->imageView;
    imageView->setContentMode(ui::ViewContentMode::scaleAspectFit);
    connect(form_->actionButton, &QPushButton::clicked, this, [this] { action(); });
}

void TestFiltersViewController::viewDidLoad() {
    if (img.empty()) return;
    imageView->setImage(ui::toQImage(img));
    // The stored pixels: the orientation goes back on when the result is wrapped.
    imgCI = imaging::Image::fromBitmap(img.bitmap());
    scale = img.scale();
    orientation = img.orientation();
}

void TestFiltersViewController::action() {
    // Set only by viewDidLoad, together with scale and orientation, so this one check also covers
    // the two optionals that showVignette dereferences.
    if (!imgCI) return;
    if (on)
        showVignette();
    else
        imageView->setImage(ui::toQImage(img));
    on = !on;
}

void TestFiltersViewController::showVignette() {
    imaging::FilterPtr vignette = imaging::Filter::named("CIVignette");
    if (!vignette) return;
    vignette->setValue(imaging::kInputImageKey, *imgCI);
    vignette->setValue("inputRadius", 0.0);
    vignette->setValue("inputIntensity", 0.05);
    const imaging::Image output = vignette->outputImage();
    if (output.empty()) return;
    // A context of its own each time, in the default (linear) working space.
    imaging::BitmapPtr bitmap = imaging::Context().createBitmap(output, output.extent());
    if (!bitmap) return;
    // The filter worked on unturned pixels, so the saved orientation is what makes the result
    // stand the same way up as img.
    imageView->setImage(ui::toQImage(imaging::Picture(std::move(bitmap), *scale, *orientation)));
}

}  // namespace brimlux::classic
