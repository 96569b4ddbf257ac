// SPDX-License-Identifier: MIT
#include "classic/ImagePickerController.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"

namespace brimlux::classic {

using foundation::localizedText;

// Opens the system's file dialog without blocking and turns its outcome into one delegate call.
// present() keeps the open dialog in dialog_, which also stops a second one from opening. A choice
// or a cancel clears dialog_ before the delegate runs, so the delegate may present again from its
// handler. The chosen file's folder is stored, and startingFolder() reads it back for the next
// dialog.
ImagePickerController::ImagePickerController(QObject* parent) : QObject(parent) {}

ImagePickerController::~ImagePickerController() { dismiss(); }

QStringList ImagePickerController::availableMediaTypes() {
    return {
        localizedText("ClassicVC.Picker.Photos", "Photo picker: the file type choice for photos") +
            QStringLiteral(
                " (*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG *.heic *.HEIC *.heif *.HEIF *.avif *.AVIF *.webp *.WEBP *.jxl *.JXL "
                "*.tif *.TIF *.tiff *.TIFF)"),
        localizedText("ClassicVC.Picker.AllFiles", "Photo picker: the file type choice for every file") + QStringLiteral(" (*)")};
}

QString ImagePickerController::startingFolder() {
    const QString last = foundation::UserDefaults::standard().stringForKey(kLastFolderKey);
    // The stored folder may have been deleted or unmounted since, so it counts only if it is still
    // a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

void ImagePickerController::present(QWidget* screen) {
    if (dialog_) return;
    auto* dialog = new QFileDialog(screen ? screen->window() : nullptr,
                                   localizedText("ClassicVC.Picker.Title", "Photo picker: window title"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The choices are copied now: setMediaTypes() must come before present() to have an effect on
    // this dialog.
    dialog->setNameFilters(mediaTypes_);
    dialog->setDirectory(startingFolder());
    dialog_ = dialog;
    // The dialog closes itself after either answer: it is no longer up when the delegate hears.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        dialog_ = nullptr;
        // Stores the folder, not the file: /photos/a.jpg leaves /photos.
        foundation::UserDefaults::standard().setString(QFileInfo(path).absolutePath(), kLastFolderKey);
        if (delegate_) delegate_->imagePickerControllerDidFinishPicking(*this, path);
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        dialog_ = nullptr;
        if (delegate_) delegate_->imagePickerControllerDidCancel(*this);
    });
    dialog->open();
}

void ImagePickerController::dismiss() {
    if (!dialog_) return;
    QFileDialog* dialog = dialog_;
    dialog_ = nullptr;
    // Closed by the program, not cancelled by the person: the delegate hears nothing.
    dialog->disconnect(this);
    // WA_DeleteOnClose frees the dialog, so nothing deletes it here.
    dialog->close();
}

}  // namespace brimlux::classic
