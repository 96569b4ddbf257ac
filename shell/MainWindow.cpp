// SPDX-License-Identifier: MIT
#include "shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>

#include "browser/PhotoAccessPrompt.h"
#include "editor/PersonalLooks.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebPages.h"
#include "platform/ui/WorkInProgress.h"
#include "shell/Appearance.h"
#include "shell/BenchmarkRun.h"
#include "shell/EditorBenchmark.h"
#include "shell/KeyboardShortcutsWindow.h"
#include "shell/MenuShortcuts.h"
#include "shell/PreferencesWindow.h"
#include "shell/Scenes.h"
#include "shell/ScreenshotTour.h"
#include "shell/SettingsViewController.h"

namespace brimlux {

using foundation::localizedText;

// Builds the application window around the storyboard's first scene and ties menus, dropped look
// files and the "app-settings" address to it. The scenes must be registered before a window is
// made, since the constructor asks for the first one at once. Closing the window and the Quit
// command both ask WorkInProgress whether exports are running, and share quitWhenWorkIsDone() when
// they are. The Settings and shortcuts windows are held by QPointers that empty themselves on
// deletion, which is how a second request tells an open window from a closed one.
MainWindow::MainWindow(const QString& screenshotFolder, bool benchmark, bool benchmarkEditor) {
    applyAppearance(*qApp);
    setWindowTitle(QGuiApplication::applicationDisplayName());  // "Brimlux", as main() names it
    resize(1100, 760);
    setMinimumSize(480, 420);
    setStyleSheet(
        QStringLiteral("QMainWindow { background: #121212; } QMenuBar { background: #1a1a1a; color: #d8d8d8; }"
                       "QMenuBar::item:selected { background: #2c2c2c; } QMenu { background: #1f1f1f; color: #e6e6e6; }"
                       "QMenu::item:selected { background: #2f2f2f; }"));

    root_ = ui::Storyboard::instantiateInitialViewController();
    Q_ASSERT_X(root_, "MainWindow", "the storyboard has no first scene");
    setCentralWidget(root_);
    root_->loadViewIfNeeded();
    photos::SharedPhotoLibrary::shared().setAuthorizationPrompt(makePhotoAccessPrompt(this));

    // Text and keys come from the menuShortcuts() table, so the name passed here must be in it.
    // The same name becomes the action's object name, by which findChild() can reach it.
    auto addShortcutAction = [](QMenu* menu, const char* actionName) {
        const MenuShortcut& shortcut = menuShortcut(actionName);
        QAction* action = menu->addAction(localizedText(shortcut.textKey, shortcut.textComment));
        action->setObjectName(QLatin1String(actionName));
        action->setShortcuts(menuShortcutKeys(shortcut));
        return action;
    };
    QMenu* file = menuBar()->addMenu(localizedText("Menu.File", "Menu bar: the File menu"));
    QAction* importLooks = file->addAction(localizedText("Menu.ImportLooks", "File menu: adds look files of one's own"));
    importLooks->setObjectName(QStringLiteral("importLooksAction"));
    connect(importLooks, &QAction::triggered, this, [this] { PersonalLooks::shared().chooseAndImport(this); });
    file->addSeparator();
    QAction* settings = addShortcutAction(file, "settingsAction");
    // An explicit role lets macOS move the item to the application menu whatever its translated
    // text; without one Qt guesses the role from the words.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [this] { showPreferences(); });
    file->addSeparator();
    QAction* quit = addShortcutAction(file, "quitAction");
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [this] { quitWhenWorkIsDone(); });
    QMenu* help = menuBar()->addMenu(localizedText("Menu.Help", "Menu bar: the Help menu"));
    QAction* keys = addShortcutAction(help, "keyboardShortcutsAction");
    connect(keys, &QAction::triggered, this, [this] { showKeyboardShortcuts(); });
    QAction* about = help->addAction(localizedText("Menu.About", "Help menu: shows the about screen"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] { showAbout(); });

    // Look files dropped anywhere on the window are imported.
    setAcceptDrops(true);

    // The browser's way to the Settings page once access was refused.
    ui::registerApplicationUrlHandler(QStringLiteral("app-settings"), [this](const QUrl&) { showPreferences(); });

    // A zero timer fires once the event loop runs, so the constructor has returned before any of
    // these runs begins. The three conditions are independent of one another.
    if (benchmark) QTimer::singleShot(0, this, [this] { runBenchmark(*this); });
    if (benchmarkEditor) QTimer::singleShot(0, this, [this] { runEditorBenchmark(*this); });
    if (!screenshotFolder.isEmpty())
        QTimer::singleShot(0, this, [this, screenshotFolder] { runScreenshotTour(*this, screenshotFolder); });
}

// The handler registered in the constructor captures this window, so it must go with it, or a
// later "app-settings" address would call into a destroyed object.
MainWindow::~MainWindow() { ui::unregisterApplicationUrlHandler(QStringLiteral("app-settings")); }

// Quits at once when nothing is in progress. Otherwise it puts up a notice, returns to the event
// loop so that the exports can go on, and leaves the quitting to the allDone signal.
void MainWindow::quitWhenWorkIsDone() {
    auto& work = ui::WorkInProgress::shared();
    if (work.count() == 0) return QApplication::quit();
    // A repeated request while waiting must not add a second notice and a second connection. The
    // count is tested before this flag, so a request made after the work has ended still quits.
    if (quitting_) return;
    quitting_ = true;
    // Said where the person looks, over everything, until the window goes.
    auto* notice =
        new QLabel(localizedText("Quit.FinishingExport", "Shown while quitting waits for an export to be saved"), this);
    notice->setObjectName(QStringLiteral("finishingExportNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(20, 20, 20, 230); color: #f2f2f2; font-size: 15px;"
                       " padding: 14px 22px; border-radius: 8px; }"));
    // The label is in no layout, so it needs its size before it can be centred: a notice 300 by 50
    // in a window 1100 by 760 goes to (400, 355).
    notice->adjustSize();
    notice->move((width() - notice->width()) / 2, (height() - notice->height()) / 2);
    // A child created after its parent was shown stays hidden until it is shown itself.
    notice->show();
    notice->raise();
    // With the window as context, the connection ends if the window is destroyed first.
    connect(&work, &ui::WorkInProgress::allDone, this, [] { QApplication::quit(); });
}

// Ignoring the event keeps the window open while exports run, so the notice has somewhere to
// appear.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (ui::WorkInProgress::shared().count() == 0) return QMainWindow::closeEvent(event);
    event->ignore();
    quitWhenWorkIsDone();
}

// Missing data or data without URLs gives an empty list, which both callers take as "not for us".
// Remote URLs and other kinds of file are left out one by one, so a drop of one look and two text
// files yields one path.
QStringList MainWindow::droppedLookFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && PersonalLooks::isLookFile(url.toLocalFile())) files << url.toLocalFile();
    return files;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the drop only to a widget that accepted the drag, so this test decides whether
    // dropEvent() is reached at all.
    if (!droppedLookFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = droppedLookFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    PersonalLooks::shared().importFiles(files, this);
}

// Keeps at most one Settings page: a second call brings the open one forward and returns it.
PreferencesWindow* MainWindow::showPreferences() {
    if (preferences_) {
        preferences_->raise();
        preferences_->activateWindow();
        return preferences_;
    }
    auto* window = new PreferencesWindow(this);
    // Deletion on closing empties preferences_, so the next call builds a new page that reads the
    // library's state afresh.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The page connected its own apply() to this signal in its constructor, and Qt calls slots in
    // the order of connection. The new access answer is therefore stored before the first screen
    // looks at it.
    connect(window, &QDialog::finished, this, [this] {
        // Back from the Settings page: look at the access again, as on an appearance.
        if (root_) root_->viewWillAppear(false);
    });
    preferences_ = window;
    // open() returns at once, unlike exec(), so the caller gets the page while it is still
    // showing.
    window->open();
    return window;
}

// Reuses the open window as showPreferences() does, with shortcuts_ emptied when the window is
// deleted on closing.
void MainWindow::showKeyboardShortcuts() {
    if (shortcuts_) {
        shortcuts_->raise();
        shortcuts_->activateWindow();
        return;
    }
    auto* window = new KeyboardShortcutsWindow(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    shortcuts_ = window;
    window->show();
}

void MainWindow::showAbout() {
    // Does nothing while the first screen already presents another one, so a repeated command
    // cannot stack a second about screen.
    if (!root_ || root_->presentedViewController()) return;
    ui::ViewController* about = ui::Storyboard::instantiateViewController(kSettingsScene);
    if (!about) return;
    // The about screen is the Settings scene in another mode, which is chosen before it is
    // presented.
    if (auto* settings = qobject_cast<SettingsViewController*>(about)) settings->setShowsAbout(true);
    about->setModalPresentationStyle(ui::ModalPresentationStyle::formSheet);
    root_->present(about, true);
}

}  // namespace brimlux
