// SPDX-License-Identifier: MIT
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace brimlux::classic {

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    /// The file the person chose; the picker is still up until dismissed.
    virtual void imagePickerControllerDidFinishPicking(ImagePickerController& picker, const QString& path) = 0;
    /// The person closed the picker without choosing.
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

/// The desktop's photo picker: its file dialog, open over a screen without
/// blocking it, that hands the chosen file or the cancel to its delegate.
class ImagePickerController : public QObject {
    Q_OBJECT
public:
    explicit ImagePickerController(QObject* parent = nullptr);
    ~ImagePickerController() override;

    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }  // not owned
    /// The dialog's file-type choices, the first selected.
    void setMediaTypes(const QStringList& nameFilters) { mediaTypes_ = nameFilters; }
    const QStringList& mediaTypes() const { return mediaTypes_; }
    /// Every kind of file the photo library holds: photos first, and all
    /// files, so that anything can be offered (and refused by its content).
    static QStringList availableMediaTypes();

    /// Opens the dialog over `screen`'s window, in startingFolder(); a picker
    /// already up stays as it is.
    void present(QWidget* screen);
    /// The folder of the last photo picked, while it is there; else the
    /// person's Pictures folder, else their home.
    static QString startingFolder();
    /// The user-defaults key of the last picked photo's folder.
    static constexpr const char* kLastFolderKey = "ClassicVC.PickerFolder";
    /// Closes the dialog without telling the delegate.
    void dismiss();
    bool isPresented() const { return dialog_ != nullptr; }
    QFileDialog* dialog() const { return dialog_; }

private:
    ImagePickerControllerDelegate* delegate_ = nullptr;
    QStringList mediaTypes_;
    QPointer<QFileDialog> dialog_;
};

}  // namespace brimlux::classic
