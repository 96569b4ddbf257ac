// SPDX-License-Identifier: MIT
#include "platform/ui/Application.h"

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "platform/ui/KeyRepeatFilter.h"
#include "platform/ui/MainQueueExecutor.h"

namespace brimlux::ui {
namespace {

// Not an owner: applicationMain() holds the delegate and sets this pointer just while it exists.
ApplicationDelegate* g_delegate = nullptr;

// Hidden and Suspended count as one background state, so a change between them makes no delegate
// call.
bool isBackground(Qt::ApplicationState state) { return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended; }

}  // namespace

// Starts from the application's present state, so the first signal is compared with a real one.
// The delegate is held by reference and has to outlive the mapper.
ApplicationStateMapper::ApplicationStateMapper(QGuiApplication& application, ApplicationDelegate& delegate)
    : QObject(&application), delegate_(delegate), state_(application.applicationState()) {
    connect(&application, &QGuiApplication::applicationStateChanged, this, &ApplicationStateMapper::applicationStateChanged);
    connect(&application, &QCoreApplication::aboutToQuit, this, [this] { delegate_.willTerminate(); });
}

void ApplicationStateMapper::applicationStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState previous = state_;
    if (state == previous) return;
    // Stored before the delegate is called, so a state change arriving during such a call is
    // compared with the new state.
    state_ = state;
    if (state == Qt::ApplicationActive) {
        if (isBackground(previous)) delegate_.willEnterForeground();
        delegate_.didBecomeActive();
    } else if (state == Qt::ApplicationInactive) {
        if (previous == Qt::ApplicationActive)
            delegate_.willResignActive();
        else if (isBackground(previous))
            delegate_.willEnterForeground();
    } else if (!isBackground(previous)) {
        if (previous == Qt::ApplicationActive) delegate_.willResignActive();
        delegate_.didEnterBackground();
    }
}

QTranslator* installQtTranslations(QCoreApplication& application, const QLocale& locale) {
    // Qt's own texts (file dialogs, standard buttons, key names in menus) in
    // the person's language, beside the application's own tables.
    auto* translator = new QTranslator(&application);
    // When either loading or installing fails, the translator is deleted and the application runs
    // on with Qt's built-in texts.
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        application.installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

int applicationMain(int argc, char** argv, std::function<std::unique_ptr<ApplicationDelegate>()> makeDelegate) {
    QApplication application(argc, argv);
    // In place before the delegate is made, so the main queue already works while the delegate
    // sets itself up.
    installQtMainQueue();
    installQtTranslations(application);
    application.installEventFilter(new KeyRepeatFilter(&application));
    int exitCode = 0;
    {
        // The enclosing block destroys the delegate, and any widgets it owns, while the
        // QApplication still exists; Qt widgets must not outlive it.
        std::unique_ptr<ApplicationDelegate> delegate = makeDelegate();
        // No delegate: the application could not be set up (a bad command line,
        // already reported by whoever declined to make one).
        if (!delegate) return 2;
        g_delegate = delegate.get();
        auto* mapper = new ApplicationStateMapper(application, *delegate);
        // A reported failure is logged and nothing more: the window is still shown and the loop
        // still runs.
        if (!delegate->didFinishLaunching(application.arguments())) qWarning() << "applicationMain: launching reported a failure";
        if (QWidget* window = delegate->window()) window->show();
        exitCode = application.exec();
        delete mapper;  // before the delegate it calls
        // Cleared before the delegate is destroyed at the end of the block, so
        // applicationDelegate() does not hand out a dangling pointer; the delegate's own
        // destructor already sees nullptr there.
        g_delegate = nullptr;
    }
    return exitCode;
}

ApplicationDelegate* applicationDelegate() { return g_delegate; }

}  // namespace brimlux::ui
