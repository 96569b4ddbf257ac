// SPDX-License-Identifier: MIT
#include "editor/RatingPrompt.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/foundation/LocalizedString.h"
#include "platform/ui/WebPages.h"

namespace brimlux {
namespace {

// Asks for a rating and opens the store page if the answer is yes. The answer comes from a
// callback when one is set, otherwise from a window-modal message box built separately from its
// opening. The callback is a function-local static, shared by the setter and the request, and it
// stays set until replaced.
std::function<bool()>& testAnswer() {
    static std::function<bool()> answer;
    return answer;
}

}  // namespace

QUrl storePageUrl() { return QUrl(QStringLiteral("appstream:app.brimlux.Brimlux")); }

void setReviewAnswerForTesting(std::function<bool()> answer) { testAnswer() = std::move(answer); }

void requestReview(QWidget* parent) {
    using foundation::localizedText;
    // A set callback decides alone and no box is built, but a true answer still opens the store
    // page.
    if (testAnswer()) {
        if (testAnswer()()) ui::openStorePage(storePageUrl());
        return;
    }
    makeReviewPrompt(parent)->open();
}

QMessageBox* makeReviewPrompt(QWidget* parent) {
    using foundation::localizedText;
    auto* box = new QMessageBox(parent);
    // Closing the box deletes it, so a caller must not keep the pointer after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(localizedText("RatingPrompt.Title", "Title of the dialog that asks for a rating"));
    box->setText(
        localizedText("RatingPrompt.Message", "Asks whether the person would rate the application in the software centre"));
    QPushButton* rate =
        box->addButton(localizedText("RatingPrompt.Rate", "Button that opens the application's page in the software centre"),
                       QMessageBox::AcceptRole);
    QPushButton* notNow =
        box->addButton(localizedText("RatingPrompt.NotNow", "Button that closes the rating dialog"), QMessageBox::RejectRole);
    // An auto-default button becomes the default when it takes focus, so Enter would then rate;
    // with this off, Enter stays with the default button.
    rate->setAutoDefault(false);
    box->setDefaultButton(notNow);
    box->setEscapeButton(notNow);
    // The box as context object ends this connection when it is deleted.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box, rate](QAbstractButton* button) {
        if (button == rate) ui::openStorePage(storePageUrl());
        box->close();
    });
    return box;
}

}  // namespace brimlux
