// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class PreferencesWindow;
}

namespace brimlux {

/// The application's Settings page: grant or withdraw access to the photos,
/// choose the library folder. It is where the browser sends a user who once
/// refused access.
class PreferencesWindow : public QDialog {
    Q_OBJECT
public:
    /// `chooseFolder` asks the user for a folder (a file dialog; tests answer themselves).
    explicit PreferencesWindow(QWidget* parent = nullptr, std::function<QString(QWidget*, const QString&)> chooseFolder = {});
    ~PreferencesWindow() override;

    bool photoAccessAllowed() const;
    void setPhotoAccessAllowed(bool allowed);
    QString libraryFolder() const { return folder_; }
    /// Opens the folder chooser and takes its answer.
    void chooseFolder();

    /// Applies what the window shows: the access answer and the library folder.
    void apply();

private:
    std::unique_ptr<Ui::PreferencesWindow> form_;
    std::function<QString(QWidget*, const QString&)> chooseFolder_;
    QString folder_;
    /// What the box showed when the window opened (or was last applied).
    bool accessShown_ = false;
};

}  // namespace brimlux
