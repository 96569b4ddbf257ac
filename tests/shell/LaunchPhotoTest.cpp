// SPDX-License-Identifier: MIT
// `brimlux PHOTO`: the photo opens straight in the editor once the window
// shows; a file that is no readable image is named on the grid instead.
#include <QFile>
#include <QLabel>
#include <QTest>

#include <fstream>
#include <vector>

#include "browser/PhotoPickerViewController.h"
#include "browser/ZoomTarget.h"
#include "editor/FiltersViewController.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/ui/ViewProperties.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "tests/browser/BrowserSandbox.h"

using namespace brimlux;

namespace {

// Walks the start-up path in this process: it parses a command line that names a photo, builds an
// AppDelegate, shows its window and finishes launching, then waits for an editor or for a message
// on the grid. One data-driven test covers both outcomes. The prefix of a row's file, library/ or
// elsewhere/, decides which folder the path is built from and whether the editor must hold a
// library asset or a bare file path. The order matters: access is granted before the window shows,
// and the grid is filled before launching finishes. The timeout is for the waits on asynchronous
// work.
constexpr int kWaitMs = 30000;

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeJpeg(const std::string& path, int width, int height) {
    writeBytes(path, imaging::encodeJpeg(*test::solid(width, height, {180, 120, 60, 255})).value());
}

}  // namespace

class LaunchPhotoTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareScreenTests(userFolders_); }

    // Qt Test calls this first and then runs the test of the same name once for each row. The
    // column names must match those fetched there.
    void thePhotoOpensInTheEditorOrIsNamedOnTheGrid_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a photo from elsewhere") << QByteArray("elsewhere/photo.jpg") << true << "";
        // The byte 0xff cannot occur in UTF-8. The column is a QByteArray because a QString could
        // not carry such a name unchanged.
        QTest::newRow("a photo whose name is not UTF-8") << QByteArray("elsewhere/a\xff.jpg") << true << "";
        QTest::newRow("a photo of the library") << QByteArray("library/in.jpg") << true << "";
        QTest::newRow("a WebP photo") << QByteArray("elsewhere/download.webp") << true << "";
        QTest::newRow("a TIFF scan") << QByteArray("elsewhere/scan.tif") << true << "";
        QTest::newRow("a text file") << QByteArray("elsewhere/notes.jpg") << false << "not an image";
        // This file is never written, unlike notes.jpg, which exists but holds text.
        QTest::newRow("no such file") << QByteArray("elsewhere/gone.jpg") << false << "No such file";
    }
    void thePhotoOpensInTheEditorOrIsNamedOnTheGrid() {
        QFETCH(QByteArray, file);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        test::BrowserSandbox sandbox;
        // The only photo in the library, which is why the grid is expected to reach exactly one
        // item.
        sandbox.addPhoto("in.jpg", {40, 90, 200, 255}, 1'600'000'000, 640, 480);
        QTemporaryDir elsewhere;
        const std::string there = QFile::encodeName(elsewhere.path()).toStdString();
        writeJpeg(there + "/photo.jpg", 900, 1200);
        writeJpeg(there + "/a\xff.jpg", 900, 1200);
        writeBytes(there + "/download.webp", imaging::encodeWebp(*test::solid(1000, 700, {60, 160, 90, 255})).value());
        writeBytes(there + "/scan.tif", imaging::encodeTiff(*test::solid(700, 1000, {90, 60, 160, 255})).value());
        std::ofstream(there + "/notes.jpg") << "not a photo";
        // The prefix is cut off by its length: 8 characters for library/, 10 for elsewhere/. So
        // library/in.jpg becomes in.jpg inside the sandbox.
        const std::string path =
            file.startsWith("library/") ? sandbox.path(file.mid(8).toStdString()) : there + "/" + file.mid(10).toStdString();
        // Given as the bytes of the command line.
        QString error;
        const auto parsed = parseLaunchArguments({"brimlux", "--library", sandbox.folder(), path}, &error);
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->photoPath, path);
        LaunchOptions options = *parsed;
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
            // Looked up again at each poll, because the label may not exist until there is
            // something to say.
            auto message = [&] { return browser->findChild<QLabel*>(QStringLiteral("briefMessage")); };
            QTRY_VERIFY_WITH_TIMEOUT(message() && message()->isVisible(), kWaitMs);
            // For the missing file the text must hold both gone.jpg and "No such file".
            QVERIFY2(message()->text().contains(QFileInfo(QString::fromStdString(path)).fileName()) &&
                         message()->text().contains(reason),
                     qPrintable(message()->text()));
            QVERIFY(browser->photoPickerView()->isVisible());
            // That something does not happen cannot be waited for, so an editor opening late gets
            // a short time to show itself.
            QTest::qWait(200);
            QVERIFY(!browser->presentedViewController());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(browser->openEditor() && browser->openEditor()->isAppeared(), kWaitMs);
        FiltersViewController* editor = browser->openEditor();
        // Asset and file path exclude each other: a library photo has only the asset, and a photo
        // from elsewhere only the path, byte for byte as given.
        if (file.startsWith("library/")) {
            QVERIFY(editor->photoAsset());
            QCOMPARE(QString::fromStdString(editor->photoAsset()->relativePath), QStringLiteral("in.jpg"));
            QVERIFY(!editor->photoFilePath());
        } else {
            QVERIFY(!editor->photoAsset());
            QCOMPARE(editor->photoFilePath().value_or(""), path);
        }
        // At the size the editor shows it, upright, and on screen with its panel.
        const auto info = imaging::readImageInfo(path);
        QVERIFY2(info, info ? "" : info.error().c_str());
        const QSizeF stored(info->storedWidth, info->storedHeight);
        // The bound matters for a photo smaller than the window: one of 640 x 480 stays at most
        // that size.
        const QSizeF shown =
            zoomTargetSize(stored, QSizeF(browser->size()), browser->devicePixelRatioF()).boundedTo(stored);  // never blown up
        QVERIFY(editor->originalImage());
        // The computed size can be fractional while pixels are whole, so one pixel of difference
        // is allowed.
        QVERIFY(std::abs(editor->originalImage()->pixelWidth() - shown.width()) <= 1);
        QVERIFY(std::abs(editor->originalImage()->pixelHeight() - shown.height()) <= 1);
        QVERIFY(editor->photoImageView()->isVisible());
        QCOMPARE(ui::alpha(editor->filtersPanelView()), 1.0);

        editor->dismiss(true);
        // Closing takes time, and both the presented screen and the browser's editor must be gone
        // before the delegate is destroyed at the end of the test.
        QTRY_VERIFY_WITH_TIMEOUT(!browser->presentedViewController() && !browser->openEditor(), kWaitMs);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc code is included after it.
QTEST_MAIN(LaunchPhotoTest)
#include "LaunchPhotoTest.moc"
