// SPDX-License-Identifier: MIT
#include "shell/PreferencesWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>

#include "platform/foundation/LocalizedString.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Colors.h"
#include "shell/LibrarySetup.h"
#include "ui_PreferencesWindow.h"

namespace brimlux {

using foundation::localizedText;

// Shows the photo access answer and the library folder, and lets both be changed before anything
// is stored. The constructor fills the form from the shared library; after that the check box and
// folder_ hold the pending values. They reach the library through apply(), which runs when the
// dialog finishes and can also be called directly. There is no way to cancel: accepting and
// rejecting both emit finished.
PreferencesWindow::PreferencesWindow(QWidget* parent, std::function<QString(QWidget*, const QString&)> chooseFolder)
    : QDialog(parent), form_(std::make_unique<Ui::PreferencesWindow>()), chooseFolder_(std::move(chooseFolder)) {
    form_->setupUi(this);
    // An empty function would throw when chooseFolder() calls it, so the system's folder dialog
    // takes its place. That dialog returns an empty string when cancelled, and a replacement can
    // do the same to mean "no change".
    if (!chooseFolder_)
        chooseFolder_ = [](QWidget* parent, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, QString(), start);
        };
    setWindowTitle(localizedText("PreferencesVC.Title", "Title of the application's settings window"));
    // The box must be seen unchecked too: a light frame on the dark window,
    // filled with the accent when checked.
    form_->photoAccessCheckBox->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid #a8a8a8; border-radius: 4px;"
                       " background: #242424; }"
                       "QCheckBox::indicator:hover { border-color: #e6e6e6; }"
                       "QCheckBox::indicator:checked { border-color: %1; background: %1; }"
                       "QCheckBox:focus { outline: none; } QCheckBox::indicator:focus { border-color: #ffffff; }")
            .arg(Colors::accent().name()));
    form_->photoAccessCheckBox->setText(
        localizedText("PreferencesVC.PhotoAccess", "Checkbox that grants or withdraws access to the photo library"));
    form_->libraryFolderLabel->setText(localizedText("PreferencesVC.LibraryFolder", "Label above the photo library folder"));
    form_->chooseFolderButton->setText(
        localizedText("PreferencesVC.ChooseFolder", "Button that picks another photo library folder"));
    form_->closeButton->setText(localizedText("PreferencesVC.Close", "Button that closes the settings window"));

    auto& library = photos::SharedPhotoLibrary::shared();
    // Every status but authorized shows as an unchecked box, so "refused" and "never asked" look
    // alike here. Keeping the starting value lets apply() tell a real change from a box left
    // alone.
    accessShown_ = library.authorizationStatus() == photos::AuthorizationStatus::authorized;
    form_->photoAccessCheckBox->setChecked(accessShown_);
    folder_ = QString::fromStdString(library.configuration().folder);
    // folder_ keeps Qt's forward slashes for comparing and storing; only the label gets the
    // platform's separators.
    form_->folderPathLabel->setText(QDir::toNativeSeparators(folder_));

    connect(form_->chooseFolderButton, &QPushButton::clicked, this, &PreferencesWindow::chooseFolder);
    connect(form_->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Closing the window in any way keeps what it shows, as a settings page does.
    connect(this, &QDialog::finished, this, [this] { apply(); });
}

// Defined here because the header only declares Ui::PreferencesWindow, and unique_ptr needs the
// complete type to delete it.
PreferencesWindow::~PreferencesWindow() = default;

bool PreferencesWindow::photoAccessAllowed() const { return form_->photoAccessCheckBox->isChecked(); }

// Changes the box alone; the library learns of it at the next apply().
void PreferencesWindow::setPhotoAccessAllowed(bool allowed) { form_->photoAccessCheckBox->setChecked(allowed); }

void PreferencesWindow::chooseFolder() {
    const QString chosen = chooseFolder_(this, folder_);
    if (chosen.isEmpty()) return;
    // Made absolute so that it can be compared with the library's configured folder in apply().
    folder_ = QDir(chosen).absolutePath();
    form_->folderPathLabel->setText(QDir::toNativeSeparators(folder_));
}

// Each half compares before it acts, so applying twice without a change in between does nothing
// the second time.
void PreferencesWindow::apply() {
    auto& library = photos::SharedPhotoLibrary::shared();
    // Only a change is an answer: looking at the window without touching the
    // box must not turn "never asked" into "refused".
    if (photoAccessAllowed() != accessShown_) {
        library.setStoredAuthorization(photoAccessAllowed() ? photos::AuthorizationStatus::authorized
                                                            : photos::AuthorizationStatus::denied);
        // The stored answer becomes the new starting point; otherwise unticking the box after an
        // apply() could pass for no change.
        accessShown_ = photoAccessAllowed();
    }
    // Compared with the folder in use now, so an unchanged folder does not have the shared library
    // configured again.
    if (folder_ != QString::fromStdString(library.configuration().folder)) chooseLibraryFolder(folder_);
}

}  // namespace brimlux
