// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Haptics.h"
#include "platform/ui/MainQueueExecutor.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebPages.h"

using namespace brimlux;
using namespace brimlux::ui;

namespace {

class LoggingDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching(const QStringList&) override { return true; }
    void willResignActive() override { log << "resign"; }
    void didEnterBackground() override { log << "background"; }
    void willEnterForeground() override { log << "foreground"; }
    void didBecomeActive() override { log << "active"; }
    void willTerminate() override { log << "terminate"; }
    QWidget* window() const override { return nullptr; }
    QStringList log;
};

class NamedController : public ViewController {
public:
    // The object name shows which factory built the controller, so the storyboard test can tell
    // two scenes apart.
    explicit NamedController(QString name) { setObjectName(name); }
};

}  // namespace

class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void applicationStatesMapOntoDelegateCalls_data() {
        QTest::addColumn<Qt::ApplicationState>("start");
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("activate") << Qt::ApplicationInactive << QList{Qt::ApplicationActive} << QStringList{"active"};
        QTest::newRow("lose focus") << Qt::ApplicationActive << QList{Qt::ApplicationInactive} << QStringList{"resign"};
        // Qt may jump straight from active to hidden. The mapper has to fill in the resign step,
        // so that the delegate never enters the background while it still counts as active.
        QTest::newRow("minimise from active")
            << Qt::ApplicationActive << QList{Qt::ApplicationHidden} << QStringList{"resign", "background"};
        // Suspended counts as background just as hidden does, and there is no resign call because
        // the application was not active.
        QTest::newRow("minimise from inactive")
            << Qt::ApplicationInactive << QList{Qt::ApplicationSuspended} << QStringList{"background"};
        QTest::newRow("restore to active") << Qt::ApplicationHidden << QList{Qt::ApplicationActive}
                                           << QStringList{"foreground", "active"};
        // Hidden followed by suspended gives one background call, not two. Coming back through
        // inactive gives the foreground call, and the active call waits for the active state.
        QTest::newRow("round trip") << Qt::ApplicationActive
                                    << QList{Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended,
                                             Qt::ApplicationInactive, Qt::ApplicationActive}
                                    << QStringList{"resign", "background", "foreground", "active"};
        QTest::newRow("repeated state") << Qt::ApplicationActive << QList{Qt::ApplicationActive} << QStringList{};
    }
    void applicationStatesMapOntoDelegateCalls() {
        QFETCH(Qt::ApplicationState, start);
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(QStringList, calls);
        LoggingDelegate delegate;
        auto mapper = std::make_unique<ApplicationStateMapper>(*qApp, delegate);
        // Brings the mapper to the row's starting state. The calls this causes are cleared from
        // the log, so only those from the listed states are compared.
        mapper->applicationStateChanged(start);
        delegate.log.clear();
        for (auto state : states) mapper->applicationStateChanged(state);
        QCOMPARE(delegate.log, calls);
    }

    void mainQueueRunsOnTheMainThreadInOrder() {
        // Connects the main queue to Qt's event loop; it has to come before the worker posts its
        // blocks.
        installQtMainQueue();
        std::vector<int> ran;
        bool allOnMain = true;
        std::thread worker([&] {
            for (int i = 0; i < 5; ++i)
                dispatch::mainQueue().async([&, i] {
                    allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
                    ran.push_back(i);
                });
        });
        worker.join();
        // The main thread was blocked in join(), so the blocks run when this wait turns the event
        // loop. The inner parentheses keep the macro from splitting the list at its commas.
        QTRY_COMPARE(ran, (std::vector<int>{0, 1, 2, 3, 4}));
        QVERIFY(allOnMain);
        // Installing the queue does not set a delegate; there is none until an application is
        // launched with one.
        QCOMPARE(applicationDelegate(), nullptr);
    }

    void impactsAreCountedPerStyleAcrossThreads() {
        // The counts are shared by the whole process, so impacts from elsewhere would spoil the
        // exact totals below.
        resetImpactCounts();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                // Each thread has its own generator, yet they add to one count per style: 4 * 250
                // = 1000. A lost update between threads would show as a smaller total, and a
                // counted prepare() as a larger one.
                ImpactFeedbackGenerator light(ImpactStyle::light);
                light.prepare();
                for (int i = 0; i < 250; ++i) light.impactOccurred();
            });
        // The threads must be finished before the counts are read.
        for (auto& thread : threads) thread.join();
        ImpactFeedbackGenerator(ImpactStyle::heavy).impactOccurred();
        QCOMPARE(impactCount(ImpactStyle::light), 1000);
        QCOMPARE(impactCount(ImpactStyle::medium), 0);
        QCOMPARE(impactCount(ImpactStyle::heavy), 1);
        resetImpactCounts();
        QCOMPARE(impactCount(ImpactStyle::light), 0);
    }

    void storyboardBuildsFreshUnloadedControllers() {
        Storyboard::clear();
        Storyboard::registerScene("FiltersVC", [] { return new NamedController("filters"); });
        Storyboard::registerScene("PhotoPickerVC", [] { return new NamedController("picker"); });
        Storyboard::setInitialScene("PhotoPickerVC");
        // The caller owns what the storyboard returns, hence the unique_ptr. Two requests for one
        // scene have to run the factory twice and give two objects.
        std::unique_ptr<ViewController> first(Storyboard::instantiateViewController("FiltersVC"));
        std::unique_ptr<ViewController> second(Storyboard::instantiateViewController("FiltersVC"));
        QVERIFY(first && second && first != second);
        QCOMPARE(first->objectName(), QString("filters"));
        // Building a controller must not build its view; that waits until the view is needed.
        QVERIFY(!first->isViewLoaded());
        std::unique_ptr<ViewController> initial(Storyboard::instantiateInitialViewController());
        QCOMPARE(initial->objectName(), QString("picker"));
        // Announces the warning before the call that logs it. Qt Test fails the test if the
        // message never comes, so this also checks that an unknown name is reported, besides
        // giving null.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no scene .*Missing"));
        QCOMPARE(Storyboard::instantiateViewController("Missing"), nullptr);
    }

    void webPagesOpenOnlyHttp_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/explore/tags/brimlux" << true;
        // Schemes ignore case; QUrl turns this one into lower case when it parses the text.
        QTest::newRow("http") << "HTTP://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "app-settings:" << false;
        // The scheme alone is not enough: with three slashes the host is empty, and the page is
        // refused.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webPagesOpenOnlyHttp() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> handed;
        // Stands in for the desktop's opener, so no browser starts. The comma expression records
        // the URL and then reports success.
        setUrlOpener([&](const QUrl& u) { return handed << u, true; });
        if (!opened) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openWebPage: refusing.*"));
        QCOMPARE(openWebPage(QUrl(url)), opened);
        QCOMPARE(handed.size(), opened ? 1 : 0);
        // The opener refers to the local list, so it must not stay installed once the test
        // returns.
        resetUrlOpener();
    }

    void applicationUrlsReachTheirHandler() {
        QList<QUrl> opened;
        // Registered with capitals and a colon, looked up as a lower-case URL and later removed
        // without the colon: the three spellings have to name the same handler.
        registerApplicationUrlHandler("App-Settings:", [&](const QUrl& u) { opened << u; });
        QVERIFY(openApplicationUrl(QUrl("app-settings:")));
        QCOMPARE(opened, QList<QUrl>{QUrl("app-settings:")});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openApplicationUrl: no handler.*"));
        QVERIFY(!openApplicationUrl(QUrl("other-app:open")));
        unregisterApplicationUrlHandler("app-settings");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openApplicationUrl: no handler.*"));
        QVERIFY(!openApplicationUrl(QUrl("app-settings:")));
    }

    // Qt's own words (key names in menus, standard buttons) come in the
    // person's language with the application's.
    void qtsOwnTextsFollowTheLanguage() {
        QTranslator* german = installQtTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany));
        QVERIFY2(german, "Qt's German translations are missing (qt6-translations-l10n)");
        const QString keys = QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText);
        // Takes the translator out before the comparison, so a mismatch, which leaves the function
        // at once, cannot leave German texts to later tests. It is removed first and deleted
        // after, since the caller owns it.
        QCoreApplication::removeTranslator(german);
        delete german;
        QCOMPARE(keys, QStringLiteral("Strg+Q"));
    }

    void pasteboardKeepsText() {
        // Text goes out and comes back through the same pasteboard, with the leading # intact.
        setPasteboardString("#brimlux");
        QCOMPARE(pasteboardString(), QString("#brimlux"));
    }
};

QTEST_MAIN(ServicesTest)
#include "ServicesTest.moc"
