// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QCoreApplication;
class QTranslator;
class QGuiApplication;
class QWidget;

namespace brimlux::ui {

/// What the application tells the app's delegate about its life.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// The command-line arguments; the result is informational only.
    virtual bool didFinishLaunching(const QStringList& launchOptions) = 0;
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
    /// The main window, shown after launching.
    virtual QWidget* window() const = 0;
};

/// Creates the QApplication, routes the main queue onto its loop, builds the
/// delegate (once the QApplication exists), tells it of launching and of
/// every later change of application state, shows its window and runs the
/// loop. Returns the loop's exit code, or 2 at once when `makeDelegate`
/// declines (returns none), having reported why itself.
int applicationMain(int argc, char** argv, std::function<std::unique_ptr<ApplicationDelegate>()> makeDelegate);

/// Loads Qt's own translations for `locale`'s language, where installed; the
/// translator (owned by `application`), or nullptr when there are none.
QTranslator* installQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale::system());

/// The delegate of the running application; nullptr outside applicationMain.
ApplicationDelegate* applicationDelegate();

/// Turns Qt's application states into the delegate's calls:
///   to Active: willEnterForeground first when coming from Hidden or
///   Suspended, then didBecomeActive;
///   Active to Inactive: willResignActive;
///   to Hidden or Suspended: willResignActive first when coming from Active,
///   then didEnterBackground;
///   Hidden or Suspended to Inactive: willEnterForeground;
///   aboutToQuit: willTerminate.
class ApplicationStateMapper : public QObject {
    Q_OBJECT
public:
    ApplicationStateMapper(QGuiApplication& application, ApplicationDelegate& delegate);

public slots:
    void applicationStateChanged(Qt::ApplicationState state);

private:
    ApplicationDelegate& delegate_;
    Qt::ApplicationState state_;
};

}  // namespace brimlux::ui
