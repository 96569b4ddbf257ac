// SPDX-License-Identifier: MIT
#include "classic/ViewController.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "classic/ClassicScenes.h"
#include "classic/OmbrevoViewController.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/ui/Storyboard.h"
#include "ui_ViewController.h"

namespace brimlux::classic {

using foundation::localizedText;

namespace {

/// Every look renders the whole photo on each click; a photo reduced to about
/// twice a large screen's width keeps that quick and still fills the screen.
constexpr int kPickedPhotoLongSide = 2560;

}  // namespace

Result<imaging::Picture> decodePickedPhoto(const QString& path, int longSide) {
    const std::string file = path.toStdString();
    Result<imaging::ImageInfo> info = imaging::readImageInfo(file);
    if (!info) return Result<imaging::Picture>::failure(info.error());
    imaging::DecodeOptions options;
    // Only the longer side decides the reduction. With longSide 2560 and a denominator starting at
    // 1, a side of 12000 gives 6000, then 3000, and stops at 4 because 1500 would be too small; a
    // side of 4000 is not reduced at all.
    const int stored = std::max(info->storedWidth, info->storedHeight);
    while (options.scaleDenominator < 8 && stored / (options.scaleDenominator * 2) >= longSide) options.scaleDenominator *= 2;
    Result<imaging::DecodedImage> decoded = imaging::decodeImageFile(file, options);
    if (!decoded) return Result<imaging::Picture>::failure(decoded.error());
    return imaging::Picture(decoded->bitmap, 1.0, decoded->metadata.orientation);
}

ViewController::ViewController(QWidget* parent)
    : ui::ViewController(parent), photoPicker(std::make_unique<ImagePickerController>()) {}

ViewController::~ViewController() = default;

void ViewController::setupView() {
    setUpForm(*this, form_);
    form_->messageLabel->hide();
    connect(form_->pickButton, &QPushButton::clicked, this, [this] { photoPicker->present(this); });
}

void ViewController::viewDidLoad() {
    // Has to be in place before viewDidAppear presents the picker, since the picked path and the
    // cancel come back through this delegate.
    photoPicker->setDelegate(this);
    photoPicker->setMediaTypes(ImagePickerController::availableMediaTypes());
}

void ViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    photoPicker->present(this);
}

// Decodes before it dismisses the picker, and dismisses it whether or not the file was a photo, so
// a refusal message is not left behind the picker.
void ViewController::imagePickerControllerDidFinishPicking(ImagePickerController& picker, const QString& path) {
    Result<imaging::Picture> picture = decodePickedPhoto(path, kPickedPhotoLongSide);
    picker.dismiss();
    if (!picture) {
        // Nothing to hand on: the screen stays, says why, and offers the picker again.
        selectedImage.reset();
        showMessage(
            localizedText("ClassicVC.NotAPhoto", "Classic start screen: a picked file is not a photo; %1 is the file's name")
                .arg(QFileInfo(path).fileName()));
        return;
    }
    // Hiding the label also makes message() empty again after an earlier refusal.
    form_->messageLabel->hide();
    selectedImage = *picture;
    performSegue();
}

void ViewController::imagePickerControllerDidCancel(ImagePickerController&) {
    // Presenting the picker again would hold the person here for good: they leave instead.
    dismiss(true);
}

// A scene that yields no OmbrevoViewController casts to null and nothing is presented. The photo
// is handed over before present, so the browser already has it when it appears.
void ViewController::performSegue() {
    auto* browser = qobject_cast<OmbrevoViewController*>(ui::Storyboard::instantiateViewController(kClassicBrowserScene));
    if (!browser) return;
    prepareForSegue(*browser);
    present(browser, true);
}

// The browser gets the photo twice: as a picture that carries its orientation, and as a filter
// input made from the bare stored pixels.
void ViewController::prepareForSegue(OmbrevoViewController& destination) {
    destination.image = selectedImage;
    if (selectedImage) destination.sourceImage = imaging::Image::fromBitmap(selectedImage->bitmap());
}

OmbrevoViewController* ViewController::presentedBrowser() const {
    return qobject_cast<OmbrevoViewController*>(presentedViewController());
}

// isVisibleTo asks whether the label itself is hidden, so the message can still be read while the
// whole screen is covered or not yet shown. Before setupView there is no form, and the answer is
// empty.
QString ViewController::message() const {
    return form_ && form_->messageLabel->isVisibleTo(this) ? form_->messageLabel->text() : QString();
}

void ViewController::showMessage(const QString& text) {
    form_->messageLabel->setText(text);
    form_->messageLabel->show();
}

}  // namespace brimlux::classic
