// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "platform/ui/ViewController.h"

class QMimeData;

namespace brimlux {

class PreferencesWindow;
class KeyboardShortcutsWindow;

/// The application window: the first screen of the storyboard, the menus,
/// and the Settings page that the browser's button leads to.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// With `screenshotFolder`, photographs every screen into it and quits;
    /// with `benchmark`, times the start-up and a scroll through the grid and quits;
    /// with `benchmarkEditor`, times the editor on the newest photo and quits.
    explicit MainWindow(const QString& screenshotFolder = {}, bool benchmark = false, bool benchmarkEditor = false);
    ~MainWindow() override;

    ui::ViewController* rootViewController() const { return root_; }
    /// Opens the Settings page; when it closes, the first screen checks again
    /// as when it appears.
    PreferencesWindow* showPreferences();
    /// The about screen, over the first screen.
    void showAbout();
    /// The window that lists the editor's keys.
    void showKeyboardShortcuts();
    /// Quits now, or once the exports in progress are in the library,
    /// saying so meanwhile.
    void quitWhenWorkIsDone();
    /// The look files (.cube, .png) among dropped files.
    static QStringList droppedLookFiles(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<ui::ViewController> root_;
    QPointer<PreferencesWindow> preferences_;
    QPointer<QDialog> shortcuts_;
    bool quitting_ = false;
};

}  // namespace brimlux
