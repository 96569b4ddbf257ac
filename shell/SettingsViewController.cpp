// SPDX-License-Identifier: MIT
#include "shell/SettingsViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Colors.h"
#include "ui_SettingsViewController.h"

namespace brimlux {

// Fills a dialog-like screen from its generated form, adds a version line the form lacks, and
// closes on the done button or Escape. The widgets must be built in setupView before viewDidLoad
// gives them colours and texts. The about flag is read only in viewDidLoad, so setShowsAbout has
// to be called before then to affect the title.
SettingsViewController::SettingsViewController(QWidget* parent) : ui::ViewController(parent) {}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::setupView() {
    form_ = std::make_unique<Ui::SettingsViewController>();
    form_->setupUi(this);
    // A plain QWidget subclass ignores a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    supportButton = form_->supportButton;
    slogan = form_->slogan;
    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);  // to copy into a report
    // One past the slogan's index puts the version directly beneath it. With the slogan at index
    // 2, the label goes in at 3 and later items move down.
    form_->settingsLayout->insertWidget(form_->settingsLayout->indexOf(slogan) + 1, versionLabel);
    // viewDidLoad colours exactly the buttons in this list, so a new accent button must be added
    // here too.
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
    setTitle(showsAbout_ ? foundation::localizedText("About.Title", "Title of the about screen (Help > About)")
                         : foundation::localizedText("SettingsVC.Title", "Title for Settings View Controller"));
    versionLabel->setText(
        foundation::localizedText("About.Version", "The application's version on the about screen; %1 is the number")
            .arg(foundation::Bundle::main().shortVersionString()));
    // Reads back what setTitle stored above, so the heading in the form and the controller's title
    // stay the same; it has to come after that call.
    form_->titleLabel->setText(title());
}

void SettingsViewController::supportButtonTapped() {}

}  // namespace brimlux
