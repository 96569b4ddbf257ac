// SPDX-License-Identifier: MIT
// The application shell: palette, dotted rule, settings screens, start-up.
#include <QAction>
#include <QCheckBox>
#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>

#include <future>
#include <sys/stat.h>
#include <thread>

#include "browser/PhotoPickerViewController.h"
#include "classic/TestFiltersViewController.h"
#include "classic/TestScrollViewController.h"
#include "classic/ViewController.h"
#include "editor/PersonalLooks.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/AnalyticsLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Colors.h"
#include "platform/ui/HapticEngine.h"
#include "platform/ui/Haptics.h"
#include "platform/ui/MainQueueExecutor.h"
#include "shell/AppDelegate.h"
#include "shell/DashedView.h"
#include "shell/KeyboardShortcutsWindow.h"
#include "shell/MainWindow.h"
#include "shell/PreferencesWindow.h"
#include "shell/SettingsViewController.h"
#include "tests/browser/BrowserSandbox.h"

using namespace brimlux;

// Tests the application shell at three levels: single pieces such as colours and the dashed rule,
// whole windows built in this process through AppDelegate and MainWindow, and the program itself
// started as a child process and judged by its exit code, output and files. Tests with several
// inputs have a _data function whose rows feed the test of the same name. Tests in this process
// share singletons such as the photo library, the event reporter and the personal looks, so what
// one test leaves in them can reach the next; some therefore undo their changes at the end.
class ShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareScreenTests(userFolders_); }

    void coloursAreDisplayP3() {
        struct Case {
            // A reference, so the colour functions must return objects that outlive this table.
            const QColor& colour;
            double r, g, b;
        };
        const Case cases[] = {{Colors::accent(), 245, 210, 111}, {Colors::outline(), 74, 74, 74}};
        // The colours are held as sRGB values, while the table gives Display P3 components, so
        // each colour is mapped before it is compared.
        const QColorTransform toP3 =
            QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace(QColorSpace::DisplayP3));
        for (const Case& c : cases) {
            const QColor back = toP3.map(c.colour);
            // An 8-bit step rounds by up to 0.5, and 0.6 leaves a little room for floating-point
            // error on top.
            QVERIFY(std::abs(back.redF() * 255 - c.r) < 0.6);
            QVERIFY(std::abs(back.greenF() * 255 - c.g) < 0.6);
            QVERIFY(std::abs(back.blueF() * 255 - c.b) < 0.6);
            // QCOMPARE needs the same type on both sides, and alphaF returns a float, hence 1.0f.
            QCOMPARE(c.colour.alphaF(), 1.0f);
        }
        // The warm accent is wider than sRGB's own 245/210/111: more red, less blue.
        QVERIFY(Colors::accent().red() > 245);
        QVERIFY(Colors::accent().blue() < 111);
        // A neutral grey stays neutral.
        QCOMPARE(Colors::outline().red(), Colors::outline().blue());
    }

    void coloursAreMadeOnceWhateverThreadAsksFirst() {
        std::promise<void> go;
        // A shared future lets several threads wait for the same signal. Each lambda holds its own
        // copy, as one shared_future object must not be used by several threads at once.
        std::shared_future<void> start = go.get_future().share();
        // The threads return the address and not the colour: equal colours could still be separate
        // objects, but equal addresses mean one object.
        std::vector<std::future<const QColor*>> askers;
        for (int i = 0; i < 4; ++i)
            askers.push_back(std::async(std::launch::async, [start] {
                start.wait();
                return &Colors::accent();
            }));
        // Releases the waiting threads together so that their calls overlap. It has to come before
        // the get() calls, which would otherwise wait forever.
        go.set_value();
        for (auto& asker : askers) QCOMPARE(asker.get(), &Colors::accent());
    }

    void dashedRuleRedrawsWithoutPilingUp() {
        DashedView view;
        view.drawRect(QRectF(0, 0, 100, 20));
        // The second call has another origin on purpose. The layer count must stay at two, and the
        // rule's path must still start at 0, 0 and not at 5, 7.
        view.drawRect(QRectF(5, 7, 100, 20));
        QCOMPARE(view.sublayers().size(), size_t(2));
        const ShapeLayer& rule = view.sublayers()[0];
        const ShapeLayer& tick = view.sublayers()[1];
        QCOMPARE(rule.strokeColor, Colors::outline());
        QCOMPARE(rule.lineWidth, 2.0);
        QCOMPARE(rule.lineDashPattern, (std::vector<double>{0.1, 6.725}));
        QVERIFY(rule.roundCap);
        QCOMPARE(rule.path, (std::vector<QPointF>{{0, 0}, {100, 0}}));
        QVERIFY(tick.lineDashPattern.empty());
        // y grows downwards, so -6 means the tick rises six points from the right end of the rule.
        QCOMPARE(tick.path, (std::vector<QPointF>{{100, 0}, {100, -6}}));

        // Painted: dots every 6.825 points along the rule, the tick above its right end.
        view.resize(100, int(DashedView::kTopMargin) + 3);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground an alpha above zero proves that something was painted at that
        // pixel.
        image.fill(Qt::transparent);
        view.render(&image);
        const int ruleY = int(DashedView::kTopMargin);
        // These are multiples of 6.825, by 0, 1, 2, 3, 8 and 14. They are rounded to the nearest
        // pixel, so 54.6 is looked up at 55 and 95.55 at 96.
        for (double x : {0.0, 6.825, 13.65, 20.475, 54.6, 95.55})
            QVERIFY2(qAlpha(image.pixel(int(std::lround(x)), ruleY)) > 0, qPrintable(QString::number(x)));
        // Pixel 3 lies in the gap between the dot at 0 and the one at 6.825, so a solid line would
        // fail here.
        QCOMPARE(qAlpha(image.pixel(3, ruleY)), 0);
        // Four pixels above the rule is within the six-point tick. Column 99 is the last of the
        // image, next to the tick at 100.
        QVERIFY(qAlpha(image.pixel(99, ruleY - 4)) > 0);
        QCOMPARE(qAlpha(image.pixel(50, ruleY - 4)), 0);
    }

    void hapticEngineGivesLightTaps() {
        // The counts are kept outside the engine, so taps from earlier tests have to be cleared
        // first.
        ui::resetImpactCounts();
        HapticEngine engine;
        engine.lightImpactFeedbackGenerator.impactOccurred();
        engine.lightImpactFeedbackGenerator.impactOccurred();
        QCOMPARE(ui::impactCount(ui::ImpactStyle::light), 2);
        // Shows that a light tap is counted under its own style only.
        QCOMPARE(ui::impactCount(ui::ImpactStyle::heavy), 0);
    }

    void settingsScreenTakesTheAccent() {
        SettingsViewController screen;
        screen.loadViewIfNeeded();
        QVERIFY(screen.buttons && screen.buttons->size() >= 2);
        for (QPushButton* button : *screen.buttons) {
            // The screen is never shown here, so the style has to be applied by hand before the
            // button's palette is read.
            button->ensurePolished();
            // Names are compared because QColor equality also looks at the colour spec and at
            // 16-bit channels; name() reduces both to #rrggbb.
            QCOMPARE(button->palette().color(QPalette::ButtonText).name(), Colors::accent().name());
        }
        QCOMPARE(screen.supportButton->text(),
                 foundation::localizedText("SettingsVC.SupportButtonTitle", "Settings View controller Support Button"));
        QCOMPARE(screen.title(), foundation::localizedText("SettingsVC.Title", "Title for Settings View Controller"));
        // The slogan comes from the form, in the reader's language.
        QCOMPARE(screen.slogan->text(), foundation::localizedText("SettingsVC.Slogan", "Settings screen slogan under the title"));
        // Remembered to show that a click on the support button neither changes the slogan nor
        // opens a screen.
        const QString slogan = screen.slogan->text();
        QTest::mouseClick(screen.supportButton, Qt::LeftButton);
        QCOMPARE(screen.slogan->text(), slogan);
        QVERIFY(!screen.presentedViewController());
    }

    // The photo column holds the absolute path expected after parsing, or is empty when none was
    // given. For refused rows, slow and photo are not compared.
    void launchOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("photo");
        // A relative photo name is expected to be resolved against the directory the test runs in,
        // so photo.jpg becomes this path plus /photo.jpg.
        const QString here = QDir::currentPath();
        QTest::newRow("plain") << QStringList{"brimlux"} << true << false << "";
        QTest::newRow("library") << QStringList{"brimlux", "--library", "/tmp"} << true << false << "";
        QTest::newRow("slow library") << QStringList{"brimlux", "--demo-slow-library"} << true << true << "";
        // The option stands last with no value after it, so the error is expected to name
        // --library itself.
        QTest::newRow("missing folder") << QStringList{"brimlux", "--library"} << false << false << "";
        QTest::newRow("no such folder") << QStringList{"brimlux", "--library", "/no/such/folder"} << false << false << "";
        QTest::newRow("unknown") << QStringList{"brimlux", "--frobnicate"} << false << false << "";
        QTest::newRow("a file to open, as a launch from a file manager")
            << QStringList{"brimlux", "photo.jpg"} << true << false << here + "/photo.jpg";
        QTest::newRow("a photo after the options")
            << QStringList{"brimlux", "--library", "/tmp", "/tmp/a b.jpg"} << true << false << "/tmp/a b.jpg";
        QTest::newRow("two photos") << QStringList{"brimlux", "a.jpg", "b.jpg"} << false << false << "";
    }
    void launchOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(bool, slow);
        QFETCH(QString, photo);
        QString error;
        const auto options = parseLaunchOptions(arguments, &error);
        QCOMPARE(bool(options), accepted);
        if (options) {
            QCOMPARE(options->demoSlowLibrary, slow);
            QCOMPARE(QString::fromStdString(options->photoPath), photo);
        } else {
            // In each refused row the last argument is the one at fault, for example b.jpg when
            // two photos are given, so the error must contain it.
            QVERIFY(error.contains(arguments.size() > 1 ? arguments.back() : QString()));
        }
    }

    // The named column is what the error must mention. For a folder further down this is the
    // system folder above it: /proc/self is refused with /proc in the message.
    void noLibraryInAnEmptyNameOrTheSystemsOwnFolders_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("named");
        QTest::newRow("empty") << ""
                               << "empty name";
        QTest::newRow("/proc") << "/proc"
                               << "/proc";
        QTest::newRow("a process's folder") << "/proc/self"
                                            << "/proc";
        QTest::newRow("/sys") << "/sys"
                              << "/sys";
        QTest::newRow("under /sys") << "/sys/kernel"
                                    << "/sys";
        QTest::newRow("/dev") << "/dev"
                              << "/dev";
    }
    void noLibraryInAnEmptyNameOrTheSystemsOwnFolders() {
        QFETCH(QString, folder);
        QFETCH(QString, named);
        // A folder that is absent could be refused for being absent, which would prove nothing
        // here, so the row is skipped. The empty name stands for no folder and is tested
        // everywhere.
        if (!folder.isEmpty() && !QDir(folder).exists()) QSKIP("not on this machine");
        QString error;
        QVERIFY(!parseLaunchOptions({"brimlux", "--library", folder}, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
    }

    void namesThatAreNotUtf8AreKeptByteForByte() {
        QTemporaryDir dir;
        // The byte 0xfe is not valid UTF-8 either, so a trip through QString would not be certain
        // to bring the same name back.
        const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/lib\xfe";
        // Everything before the last slash is the parent folder, whose name comes from
        // QTemporaryDir. mkpath also succeeds when it exists already.
        QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folder.substr(0, folder.rfind('/'))))));
        // Made with the system call directly, so the bytes reach the file system unconverted.
        QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
        QString error;
        const auto options = parseLaunchArguments({"brimlux", "--library", folder, folder + "/a\xff.jpg"}, &error);
        QVERIFY2(options, qPrintable(error));
        QCOMPARE(options->libraryFolder, folder);
        // This photo is never created: parsing keeps its path without needing the file to exist.
        QCOMPARE(options->photoPath, folder + "/a\xff.jpg");
    }

    void aScreenshotRunWithoutALibraryLeavesThePersonsHomeAlone() {
        QTemporaryDir home, shots;
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program draw its screens without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        // These variables could send settings, data or caches somewhere other than HOME. With them
        // gone, the default places fall inside the temporary home, where a stray write can be
        // seen.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BRIMLUX_SETTINGS", "BRIMLUX_DATA_DIR"})
            environment.remove(QLatin1String(name));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(BRIMLUX_APP), {QStringLiteral("--screenshots"), shots.path()});
        // No time limit, since the program runs through the whole tour before it exits.
        QVERIFY(app.waitForFinished(-1));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, app.readAllStandardError().constData());
        // The tour ran through the grid and an export, on photos of its own.
        QVERIFY(QFileInfo::exists(shots.filePath(QStringLiteral("2-grid.png"))));
        QVERIFY(QFileInfo::exists(shots.filePath(QStringLiteral("11-exported.png"))));
        QStringList written;
        // Hidden entries are included because configuration and cache folders usually start with a
        // dot. Folders count as well, so even an empty one left behind fails the test.
        QDirIterator files(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) written << files.next();
        QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char('\n'))));
    }

    void aBadCommandLineIsRefusedByName_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "--frobnicate";
        QTest::newRow("missing library") << QStringList{"--library", "/no/such/folder"} << "/no/such/folder";
        // The argument holds a real escape character, while the expected text holds a backslash
        // followed by x1b: the name must be printed in escaped form.
        QTest::newRow("an escape sequence in a name")
            << QStringList{"--library", QStringLiteral("/no/\x1b[2Jfolder")} << "/no/\\x1b[2Jfolder";
    }
    void aBadCommandLineIsRefusedByName() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With a platform that needs no display, a refusal can only come from the command line and
        // not from a missing screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Points the program at a settings file in the test's own folder instead of the user's.
        environment.insert(QStringLiteral("BRIMLUX_SETTINGS"), userFolders_.filePath(QStringLiteral("launch.conf")));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(BRIMLUX_APP), arguments);
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        // A refused command line ends with 2, while a missing display ends with 1, so a script can
        // tell them apart.
        QCOMPARE(app.exitCode(), 2);
        const QString said = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(said.contains(named), qPrintable(said));
        // A raw escape character in the message could drive the terminal it is printed on.
        QVERIFY(!said.contains(QChar(0x1b)));
    }

    // An empty platform or display means the variable is left unset, not set to an empty value.
    // The rows cover no display, one that does not answer, and an explicitly chosen X platform.
    void withoutADisplayItSaysSoInOneLine_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("named");
        QTest::newRow("no display at all") << ""
                                           << ""
                                           << "DISPLAY is not set";
        QTest::newRow("a display that does not answer") << ""
                                                        << ":97"
                                                        << "':97'";
        QTest::newRow("the X platform asked for, nothing there") << "xcb"
                                                                 << ""
                                                                 << "DISPLAY is not set";
    }
    void withoutADisplayItSaysSoInOneLine() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, named);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes what the test's own environment brings along; otherwise the child could find a
        // working display or the offscreen platform. The row's values are put in afterwards.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QLatin1String(name));
        if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("BRIMLUX_SETTINGS"), userFolders_.filePath(QStringLiteral("launch.conf")));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(BRIMLUX_APP), {});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QString error = QString::fromUtf8(app.readAllStandardError());
        // Exactly one line break means one complete line, with no further messages from Qt around
        // it.
        QCOMPARE(error.count(QLatin1Char('\n')), 1);
        // The line must carry the program's name, the cause given by the row, and xvfb-run as a
        // way to go on.
        QVERIFY2(
            error.startsWith(QLatin1String("brimlux: ")) && error.contains(named) && error.contains(QLatin1String("xvfb-run")),
            qPrintable(error));
        // Leaves out the first letter to catch both "Reinstall" and "reinstall", advice that does
        // not help when only a display is missing.
        QVERIFY2(!error.contains(QLatin1String("einstall")), qPrintable(error));
    }

    void theVersionNeedsNoDisplay() {
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no platform and no display to fall back on, the version has to be printed without a
        // connection to a screen.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QLatin1String(name));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(BRIMLUX_APP), {QStringLiteral("--version")});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitCode(), 0);
        // Adjacent string literals are joined, so the output must be the name, a space, the
        // expected version and one line break, with nothing else on standard output.
        QCOMPARE(QString::fromUtf8(app.readAllStandardOutput()), QStringLiteral("brimlux " BRIMLUX_EXPECTED_VERSION "\n"));
    }

    // The standard keys of a command can be empty on a desktop (Preferences
    // under a plain X session, and under the offscreen platform the tests run
    // on): what the shortcuts window lists must be on the action all the same.
    void everyMenuKeyListedIsOnItsAction() {
        test::BrowserSandbox sandbox;
        LaunchOptions options;
        options.libraryFolder = sandbox.folder();
        AppDelegate delegate(options);
        auto* window = static_cast<MainWindow*>(delegate.window());
        window->show();
        // The window has to be on screen before the shortcuts list is opened from it.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->showKeyboardShortcuts();
        auto* list = window->findChild<KeyboardShortcutsWindow*>();
        QVERIFY(list);
        QStringList listed;
        for (QLabel* keys : list->findChildren<QLabel*>(QStringLiteral("shortcutKeys"))) {
            // Each label carries the object name of its menu action as a property, which ties the
            // text shown to the action that really handles the key.
            const QString name = keys->property("menuAction").toString();
            if (name.isEmpty()) continue;  // an editor key
            listed << name;
            auto* action = window->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            QVERIFY2(!action->shortcuts().isEmpty(), qPrintable(name));
            QStringList names;
            // An action can have several keys. The label must show them in the action's order,
            // joined by " / ", in the platform's own notation.
            for (const QKeySequence& key : action->shortcuts()) names << key.toString(QKeySequence::NativeText);
            QCOMPARE(keys->text(), names.join(QStringLiteral(" / ")));
        }
        // Comparing the whole list also catches a menu action that drops out of the window, which
        // the loop alone would pass over.
        QCOMPARE(listed, (QStringList{"settingsAction", "quitAction", "keyboardShortcutsAction"}));
        // The action must have Ctrl+Comma as its first key even where the desktop defines no
        // standard key for Preferences.
        QCOMPARE(window->findChild<QAction*>(QStringLiteral("settingsAction"))->shortcuts().first(),
                 QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // Closed so that the main window can become active again for the key press below.
        list->close();

        // And the key does what the menu does.
        window->activateWindow();
        // A shortcut is matched against the active window, so the key would go unanswered if it
        // were sent too early.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(window->findChild<PreferencesWindow*>());
    }

    // Help > About says what it is and which version; the window's title
    // follows the screen shown and comes back when it closes.
    void aboutShowsTheVersionAndTheTitleFollowsTheScreen() {
        test::BrowserSandbox sandbox;
        LaunchOptions options;
        options.libraryFolder = sandbox.folder();
        AppDelegate delegate(options);
        auto* window = static_cast<MainWindow*>(delegate.window());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QGuiApplication::applicationDisplayName());
        window->showAbout();
        SettingsViewController* about = nullptr;
        // The assignment is part of the polled condition, so the search is repeated until the
        // screen exists and has appeared. Afterwards about points to it.
        QTRY_VERIFY((about = window->findChild<SettingsViewController*>()) && about->isAppeared());
        QCOMPARE(window->windowTitle(), foundation::localizedText("About.Title", ""));
        QVERIFY2(about->versionLabel && about->versionLabel->isVisible() &&
                     about->versionLabel->text().contains(foundation::Bundle::main().shortVersionString()),
                 qPrintable(about->versionLabel ? about->versionLabel->text() : QString()));
        // A QPointer becomes null when its object is deleted, so it can tell whether dismissing
        // destroys the screen. The plain pointer must not be used after that.
        QPointer<SettingsViewController> guard(about);
        about->dismiss(false);
        // The title is read only after the screen is gone, because it is the closing that brings
        // the old title back.
        QTRY_VERIFY(!guard);
        QCOMPARE(window->windowTitle(), QGuiApplication::applicationDisplayName());
    }

    // Look files dropped on the window are imported as File > Import Looks...
    // imports them; a drop without one is not taken.
    void droppedLookFilesAreImported() {
        test::BrowserSandbox sandbox;
        LaunchOptions options;
        options.libraryFolder = sandbox.folder();
        AppDelegate delegate(options);
        auto* window = static_cast<MainWindow*>(delegate.window());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->findChild<QAction*>(QStringLiteral("importLooksAction")));

        QTemporaryDir files;
        const QString look = files.filePath(QStringLiteral("Dropped.cube"));
        const QString photo = files.filePath(QStringLiteral("photo.jpg"));
        {
            // The files live in their own block so that they are closed, and their content written
            // out, before the drop makes the program read them.
            QFile file(look);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A cube of size 2 needs 2 x 2 x 2 = 8 colours, with red changing fastest. Each corner
            // maps to itself, so this is a valid look that changes nothing.
            file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
            QFile other(photo);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("not a look");
        }
        // The events take only a bare pointer to the data, so the caller has to keep the returned
        // object alive while they are handled.
        auto dragged = [](const QStringList& paths) {
            auto data = std::make_unique<QMimeData>();
            QList<QUrl> urls;
            for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
            data->setUrls(urls);
            return data;
        };
        const auto photoOnly = dragged({photo});
        // A drag of only a photo must be turned away as soon as it enters the window.
        QDragEnterEvent refused(QPoint(60, 60), Qt::CopyAction, photoOnly.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &refused);
        QVERIFY(!refused.isAccepted());

        const auto both = dragged({look, photo});
        // One look among the files is enough for the drag to be taken, even with a photo beside
        // it.
        QDragEnterEvent taken(QPoint(60, 60), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &taken);
        QVERIFY(taken.isAccepted());
        // The spy is connected before the drop is sent, so the signal cannot be missed however
        // soon the import finishes.
        QSignalSpy finished(&PersonalLooks::shared(), &PersonalLooks::importFinished);
        QDropEvent drop(QPointF(60, 60), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        QVERIFY(finished.wait(10000));
        // The signal's first argument is expected to be the number of looks imported: one, though
        // two files were dropped.
        QCOMPARE(finished.first().value(0).toInt(), 1);
        QVERIFY(finished.first().value(1).toStringList().isEmpty());  // the photo never reached the import
        const auto looks = PersonalLooks::store().list();
        QCOMPARE(looks.size(), size_t(1));
        // The look's name is the file's name without .cube, as the cube text holds no title.
        QCOMPARE(looks.front().name, std::string("Dropped"));
        // The store is shared by the whole process, so its folder is removed to keep the imported
        // look out of later tests.
        QDir(QString::fromStdString(PersonalLooks::store().folder())).removeRecursively();
    }

    // The classic and developer screens are reached only through the
    // Developer menu, which only --developer brings.
    void developerMenuOpensTheScreensOffTheMainPath() {
        QCOMPARE(parseLaunchOptions({"brimlux"}, nullptr)->developer, false);
        QCOMPARE(parseLaunchOptions({"brimlux", "--developer"}, nullptr)->developer, true);
        // A fresh sandbox and delegate for each value, so the window without the menu and the one
        // with it do not influence each other.
        for (bool developer : {false, true}) {
            test::BrowserSandbox sandbox;
            LaunchOptions options;
            options.libraryFolder = sandbox.folder();
            options.developer = developer;
            AppDelegate delegate(options);
            auto* window = static_cast<MainWindow*>(delegate.window());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->findChild<QMenu*>(QStringLiteral("developerMenu")) != nullptr, developer);
            if (!developer) continue;
            ui::ViewController* root = window->rootViewController();
            // Triggers the menu action by its object name, waits until a screen has appeared,
            // checks its class and closes it again. The predicate returns a cast pointer, which is
            // null for a screen of another class.
            auto opens = [&](const char* action, auto isScreen) {
                window->findChild<QAction*>(QLatin1String(action))->trigger();
                while (!(root->presentedViewController() && root->presentedViewController()->isAppeared())) QTest::qWait(10);
                QVERIFY2(isScreen(root->presentedViewController()), action);
                // The next action also presents on this root, so the present screen must be gone
                // before it is triggered.
                root->dismiss(false);
                while (root->presentedViewController()) QTest::qWait(10);
            };
            opens("classicLooksAction", [](QObject* screen) { return qobject_cast<classic::ViewController*>(screen); });
            opens("testFiltersAction", [](QObject* screen) { return qobject_cast<classic::TestFiltersViewController*>(screen); });
            opens("testScrollAction", [](QObject* screen) { return qobject_cast<classic::TestScrollViewController*>(screen); });
        }
    }

    void escapeClosesTheAboutScreenOverTheBrowser() {
        test::BrowserSandbox sandbox;
        // The browser is built directly, without AppDelegate or MainWindow, so the key is handled
        // by the screens alone.
        PhotoPickerViewController browser(nullptr, QStringLiteral("Linux PC"));
        browser.resize(800, 600);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        auto* about = new SettingsViewController;
        browser.present(about, false);
        QTRY_COMPARE(browser.presentedViewController(), about);
        about->activateWindow();
        // The key goes to the About screen, and the check is made on the browser, which must no
        // longer count it as presented.
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!browser.presentedViewController());
    }

    void startUpBeginsThePreloadAndLogsTheSession() {
        test::BrowserSandbox sandbox;
        QTemporaryDir logs;
        auto& events = foundation::EventReporter::shared();
        // Redirected before the delegate is built, so that events of the start-up itself land in
        // the temporary log.
        events.setLogFilePathForTesting(logs.filePath("events.jsonl"));
        LaunchOptions options;
        options.libraryFolder = sandbox.folder();
        AppDelegate delegate(options);
        QVERIFY(delegate.lutManager);
        // The argument is not one the program's command line defines; finishing the launch must
        // succeed with it all the same.
        QVERIFY(delegate.didFinishLaunching({QStringLiteral("--opened-from-a-notification")}));
        QVERIFY(delegate.usageReporter() && delegate.usageReporter()->isSetUp());
        QVERIFY(events.isStarted());
        QFile log(logs.filePath("events.jsonl"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Exactly one: start-up must log the session, and must not log it twice.
        QCOMPARE(text.count(QStringLiteral("\"Brimlux.session\"")), 1);
        QVERIFY(text.contains(QStringLiteral("\"timed\":true")));
        // The log is plain text on disk, so the API key must not appear in it.
        QVERIFY(!text.contains(foundation::analyticsApiKey()));
        // The state callbacks change nothing.
        auto* lut = delegate.lutManager.get();
        delegate.willResignActive();
        delegate.didEnterBackground();
        delegate.willEnterForeground();
        delegate.didBecomeActive();
        // Compares the pointer with the one taken before the callbacks: the same manager must
        // still be there, not a new one built on returning to the foreground.
        QCOMPARE(delegate.lutManager.get(), lut);
        // The reporter outlives this test but the temporary folder does not, so the usual path is
        // restored.
        events.setLogFilePathForTesting(foundation::defaultAnalyticsLogPath());
    }

    void settingsPageGrantsAndWithdrawsAccessAndChoosesTheFolder() {
        test::BrowserSandbox sandbox;
        QTemporaryDir other;
        auto& library = photos::SharedPhotoLibrary::shared();
        {
            // Looking without touching is no answer.
            PreferencesWindow window;
            // Applying an untouched page must not turn the unticked box into a refusal: the status
            // stays undetermined, so the question is still open.
            window.apply();
            QCOMPARE(library.authorizationStatus(), photos::AuthorizationStatus::notDetermined);
        }
        // The folder chooser is passed in as a function, so the test answers with a folder at once
        // and no dialog opens.
        PreferencesWindow window(nullptr, [&](QWidget*, const QString&) { return other.path(); });
        QVERIFY(!window.photoAccessAllowed());
        {
            // Unchecked, the box is still plainly there on the dark window.
            auto* box = window.findChild<QCheckBox*>(QStringLiteral("photoAccessCheckBox"));
            QVERIFY(box);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QStyleOptionButton option;
            option.initFrom(box);
            // The style is asked where it draws the tick box itself. Only that rectangle is
            // grabbed, so the bright text of the label cannot pass the test in its place.
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage shot = box->grab(indicator).toImage();
            // Takes the lightest grey in the picture, on a scale from 0 to 255. It has to reach
            // 120 for the outline to stand out from a dark window.
            int brightest = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) brightest = std::max(brightest, qGray(shot.pixel(x, y)));
            QVERIFY2(brightest >= 120, qPrintable(QString::number(brightest)));
        }
        window.setPhotoAccessAllowed(true);
        window.chooseFolder();
        // Accepting stores both changes, the access and the chosen folder, as the next two checks
        // show.
        window.accept();
        QCOMPARE(library.authorizationStatus(), photos::AuthorizationStatus::authorized);
        QCOMPARE(QString::fromStdString(library.configuration().folder), other.path());

        // A new window shows the box ticked, which proves that the state is read from the library
        // and not remembered by the first window.
        PreferencesWindow again;
        QVERIFY(again.photoAccessAllowed());
        again.setPhotoAccessAllowed(false);
        again.reject();  // closing in any way keeps what it shows
        // Access withdrawn ends as denied, not as undetermined: the user has answered, unlike at
        // the start of this test.
        QCOMPARE(library.authorizationStatus(), photos::AuthorizationStatus::denied);
    }
};

// Supplies main(), which creates the test object and runs its private slots in the order they are
// declared.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
