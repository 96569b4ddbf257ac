// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "classic/ImagePickerController.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/Result.h"
#include "platform/ui/ViewController.h"

namespace Ui {
class ViewController;
}

namespace brimlux::classic {

class OmbrevoViewController;

/// The classic start screen: it opens the photo picker whenever it is shown and
/// hands the picked photo to the classic filter browser. Cancelling the picker
/// leaves the classic screens; a file that is no photo is refused with a word
/// on the screen, from which the picker can be opened again.
class ViewController : public ui::ViewController, public ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    /// The one picker of this screen, reused each time it is shown.
    std::unique_ptr<ImagePickerController> photoPicker;
    /// The photo picked last: its stored pixels and orientation.
    std::optional<imaging::Picture> selectedImage;

    void setupView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void imagePickerControllerDidFinishPicking(ImagePickerController& picker, const QString& path) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    /// Opens the browser on the selected photo.
    void performSegue();
    /// Hands the photo to the browser before it is shown.
    void prepareForSegue(OmbrevoViewController& destination);
    /// The browser while it is up.
    OmbrevoViewController* presentedBrowser() const;

    /// What the screen says about the last refused file (empty when none).
    QString message() const;

private:
    void showMessage(const QString& text);

    std::unique_ptr<Ui::ViewController> form_;
};

/// The photo at `path` with its stored pixels and orientation, decoded at no
/// less than `longSide` pixels on its longer side where the codec can reduce
/// it; the error says why the file is not a photo.
Result<imaging::Picture> decodePickedPhoto(const QString& path, int longSide);

}  // namespace brimlux::classic
