// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "platform/ui/ViewController.h"

class QLabel;
class QPushButton;

namespace Ui {
class SettingsViewController;
}

namespace brimlux {

/// A simple screen about the application: its title, a slogan and a support
/// button, buttons in the accent colour. Reached from the application's menu.
class SettingsViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QWidget* parent = nullptr);
    ~SettingsViewController() override;

    QPointer<QPushButton> supportButton;
    QPointer<QLabel> slogan;
    /// Every button that takes the accent colour.
    std::optional<QList<QPushButton*>> buttons;

    /// Opened as Help > About: titled so, and saying which version this is.
    void setShowsAbout(bool about) { showsAbout_ = about; }
    /// The line with the application's version.
    QPointer<QLabel> versionLabel;

    void setupView() override;
    void viewDidLoad() override;
    void supportButtonTapped();

private:
    std::unique_ptr<Ui::SettingsViewController> form_;
    bool showsAbout_ = false;
};

}  // namespace brimlux
