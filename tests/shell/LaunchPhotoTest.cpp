// SPDX-License-Identifier: MIT
// `brimlux PHOTO`: the photo opens straight in the editor once the window
// shows; a file that is no readable image is named on the grid instead.
#include <QLabel>
#include <QTest>

#include <fstream>

#include "browser/PhotoPickerViewController.h"
#include "browser/ZoomTarget.h"
#include "editor/FiltersViewController.h"
#include "platform/ui/ViewProperties.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "tests/browser/BrowserSandbox.h"

using namespace brimlux;

namespace {

constexpr int kWaitMs = 30000;

void writeJpeg(const std::string& path, int width, int height) {
    auto bytes = imaging::encodeJpeg(*test::solid(width, height, {180, 120, 60, 255}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

}  // namespace

class LaunchPhotoTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareScreenTests(userFolders_); }

    void thePhotoOpensInTheEditorOrIsNamedOnTheGrid_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a photo from elsewhere") << "elsewhere/photo.jpg" << true << "";
        QTest::newRow("a photo of the library") << "library/in.jpg" << true << "";
        QTest::newRow("a text file") << "elsewhere/notes.jpg" << false << "not an image";
        QTest::newRow("no such file") << "elsewhere/gone.jpg" << false << "No such file";
    }
    void thePhotoOpensInTheEditorOrIsNamedOnTheGrid() {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        test::BrowserSandbox sandbox;
        sandbox.addPhoto("in.jpg", {40, 90, 200, 255}, 1'600'000'000, 640, 480);
        QTemporaryDir elsewhere;
        writeJpeg(elsewhere.filePath("photo.jpg").toStdString(), 900, 1200);
        std::ofstream(elsewhere.filePath("notes.jpg").toStdString()) << "not a photo";
        const QString path = file.startsWith("library/") ? QString::fromStdString(sandbox.path(file.mid(8).toStdString()))
                                                         : elsewhere.filePath(file.mid(10));

        LaunchOptions options;
        options.libraryFolder = QString::fromStdString(sandbox.folder());
        options.photoPath = path;
        AppDelegate delegate(options);
        photos::SharedPhotoLibrary::shared().setStoredAuthorization(photos::AuthorizationStatus::authorized);
        auto* window = static_cast<MainWindow*>(delegate.window());
        window->show();
        auto* browser = qobject_cast<PhotoPickerViewController*>(window->rootViewController());
        QVERIFY(browser);
        // The library read first, so that a photo of it is known as one.
        QTRY_COMPARE_WITH_TIMEOUT(browser->photoPickerCollectionView()->numberOfItems(), 1, kWaitMs);
        QVERIFY(delegate.didFinishLaunching({}));

        if (!opens) {
            auto message = [&] { return browser->findChild<QLabel*>(QStringLiteral("briefMessage")); };
            QTRY_VERIFY_WITH_TIMEOUT(message() && message()->isVisible(), kWaitMs);
            QVERIFY2(message()->text().contains(QFileInfo(path).fileName()) && message()->text().contains(reason),
                     qPrintable(message()->text()));
            QVERIFY(browser->photoPickerView()->isVisible());
            QTest::qWait(200);
            QVERIFY(!browser->presentedViewController());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(browser->openEditor() && browser->openEditor()->isAppeared(), kWaitMs);
        FiltersViewController* editor = browser->openEditor();
        if (file.startsWith("library/")) {
            QVERIFY(editor->photoAsset);
            QCOMPARE(QString::fromStdString(editor->photoAsset->relativePath), QStringLiteral("in.jpg"));
            QVERIFY(!editor->photoFilePath);
        } else {
            QVERIFY(!editor->photoAsset);
            QCOMPARE(QString::fromStdString(editor->photoFilePath.value_or("")), path);
        }
        // At the size the editor shows it, upright, and on screen with its panel.
        const QImage source(path);
        const QSizeF shown = zoomTargetSize(QSizeF(source.size()), QSizeF(browser->size()), browser->devicePixelRatioF())
                                 .boundedTo(QSizeF(source.size()));  // never blown up
        QVERIFY(editor->originalImage());
        QVERIFY(std::abs(editor->originalImage()->pixelWidth() - shown.width()) <= 1);
        QVERIFY(std::abs(editor->originalImage()->pixelHeight() - shown.height()) <= 1);
        QVERIFY(editor->photoImageView->isVisible());
        QCOMPARE(ui::alpha(editor->filtersPanelView), 1.0);

        editor->dismiss(true);
        QTRY_VERIFY_WITH_TIMEOUT(!browser->presentedViewController() && !browser->openEditor(), kWaitMs);
    }
};

QTEST_MAIN(LaunchPhotoTest)
#include "LaunchPhotoTest.moc"
