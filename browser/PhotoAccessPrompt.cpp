// SPDX-License-Identifier: MIT
#include "browser/PhotoAccessPrompt.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/foundation/LocalizedString.h"

namespace brimlux {

using foundation::localizedText;

// Builds the callback that asks the user for photo access in a window-modal message box and
// reports the choice through `answer`. The callback returns as soon as the box is open; `answer`
// runs later, from the button's signal, with true only for the Allow button.
photos::AuthorizationPrompt makePhotoAccessPrompt(QWidget* parent) {
    // The returned callback may outlive the parent; the guarded pointer then turns null and the
    // box opens without a parent.
    QPointer<QWidget> owner(parent);
    return [owner](std::function<void(bool)> answer) {
        auto* box = new QMessageBox(owner);
        // Nobody keeps a pointer to the box after the callback returns, so it deletes itself when
        // it closes.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(
            localizedText("PhotoPickerVC.AccessPrompt.Title", "Title of the dialog that asks for access to the photo library"));
        box->setText(
            localizedText("PhotoPickerVC.AccessPrompt.Title", "Title of the dialog that asks for access to the photo library"));
        box->setInformativeText(
            localizedText("PhotoPickerVC.AccessPrompt.Message", "Why the application asks for access to the photo library"));
        QPushButton* allow =
            box->addButton(localizedText("PhotoPickerVC.AccessPrompt.Allow", "Button that allows access to the photo library"),
                           QMessageBox::AcceptRole);
        box->addButton(localizedText("PhotoPickerVC.AccessPrompt.DontAllow", "Button that refuses access to the photo library"),
                       QMessageBox::RejectRole);
        box->setDefaultButton(allow);
        // Escape and the dialog's close button mean Don't Allow. A dialog that
        // goes away without any answer (the application quits) records none:
        // the user is asked again next time.
        auto answered = std::make_shared<bool>(false);
        // The flag is shared with the lambda, so `answer` runs at most once per box. With the box
        // as context, the connection ends when the box is destroyed.
        QObject::connect(box, &QMessageBox::buttonClicked, box, [answer, answered, allow](QAbstractButton* button) {
            if (*answered) return;
            *answered = true;
            answer(button == allow);
        });
        box->open();
    };
}

}  // namespace brimlux
