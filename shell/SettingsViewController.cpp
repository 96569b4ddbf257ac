// SPDX-License-Identifier: MIT
#include "SettingsViewController.h"

#include <QPushButton>
#include <QShortcut>

#include "Colors.h"
#include "platform/foundation/LocalizedString.h"
#include "ui_SettingsViewController.h"

namespace brimlux {

SettingsViewController::SettingsViewController(QWidget* parent) : ui::ViewController(parent) {}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::setupView() {
    form_ = std::make_unique<Ui::SettingsViewController>();
    form_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    supportButton = form_->supportButton;
    slogan = form_->slogan;
    buttons = QList<QPushButton*>{form_->supportButton, form_->doneButton};
    setPreferredContentSize({440, 400});
    connect(supportButton, &QPushButton::clicked, this, [this] { supportButtonTapped(); });
    connect(form_->doneButton, &QPushButton::clicked, this, [this] { dismiss(true); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { dismiss(true); });
    form_->doneButton->setText(
        foundation::localizedText("SettingsVC.DoneButton", "Settings View controller button that closes the screen"));
}

void SettingsViewController::viewDidLoad() {
    Q_ASSERT_X(buttons && supportButton, "SettingsViewController", "the form's buttons are not connected");
    for (QPushButton* button : *buttons) {
        // Only the normal state takes the accent; pressed and disabled keep the form's colours.
        button->setStyleSheet(QStringLiteral("QPushButton:!pressed:enabled { color: %1; }").arg(Colors::accent().name()));
    }
    supportButton->setText(foundation::localizedText("SettingsVC.SupportButtonTitle", "Settings View controller Support Button"));
    setTitle(foundation::localizedText("SettingsVC.Title", "Title for Settings View Controller"));
    form_->titleLabel->setText(title());
}

void SettingsViewController::supportButtonTapped() {}

}  // namespace brimlux
