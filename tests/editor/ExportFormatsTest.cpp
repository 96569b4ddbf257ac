// SPDX-License-Identifier: MIT
// An export from the editor, for a photo of each kind the library holds, is
// the file the command line renders from that photo with the same look,
// strength and dust.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "editor/FiltersViewController.h"
#include "engine/FilterType.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Slider.h"
#include "tests/editor/EditorSandbox.h"
#include "tests/support/DngFixture.h"
#include "tests/support/FormatFixtures.h"

using namespace brimlux;
using test::EditorSandbox;
using test::kEditorWaitMs;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does. imageData then
// returns empty too, so the test reports either case as "is not a JPEG".
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A JPEG file from its first segment after the metadata (APPn and comment
/// segments): the tables and the coded picture. Empty when it is no JPEG.
QByteArray imageData(const QByteArray& jpeg) {
    // The two bytes are the start-of-image marker. It has no length field, so the walk over the
    // segments begins right behind it, at offset 2.
    if (!jpeg.startsWith("\xff\xd8")) return {};
    qsizetype at = 2;
    // Four bytes must remain, the marker and its two-byte length, before any of them is read. The
    // cast matters where char is signed: a raw 0xff would be -1 there and never equal 0xff.
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xff) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        // The first marker outside 0xe0 to 0xef and 0xfe ends the metadata. The result starts at
        // that marker's 0xff byte and runs to the end of the file.
        if (!((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe)) return jpeg.mid(at);
        // The stored length is big-endian and counts its own two bytes but not the marker's two,
        // hence the extra 2. A segment at offset 2 with length bytes 00 10 is 16 long, so the next
        // one is read at 2 + 2 + 16 = 20.
        at += 2 + (qsizetype(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]));
    }
    // Reached when the data ends, or no 0xff stands where a marker is due, before a segment other
    // than metadata was found. A length pointing past the end also lands here.
    return {};
}

}  // namespace

// Each row takes one photo down two roads, the editor in this process and the command line as a
// child process, and compares the coded bytes of the two JPEG files. Both roads must get the same
// look, strength and dust, so a setting changed on one side has to be changed on the other.
class ExportFormatsTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareEditorTests(userFolders_); }

    // The format picks the photo's file extension and how its bytes are made; the JPEG row leaves
    // photoFile unset. At 100 the strength panel is never opened, so that row covers the untouched
    // default and the two rows at 60 cover a confirmed strength.
    void exportIsTheCommandLinesRender_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("intensity");
        QTest::newRow("JPEG") << QStringLiteral("jpg") << 100;
        QTest::newRow("WebP") << QStringLiteral("webp") << 60;
        QTest::newRow("DNG") << QStringLiteral("dng") << 60;
    }
    void exportIsTheCommandLinesRender() {
        QFETCH(QString, format);
        QFETCH(int, intensity);
        QTemporaryDir scratch;
        test::EditorSandboxOptions options;
        options.photoName = "photo." + format.toStdString();
        if (format == QLatin1String("webp")) {
            test::FormatFixture fixture;
            fixture.straight = *test::photoLike(320, 240, 7);
            std::string whyNot;
            options.photoFile = test::encodeFixture(imaging::ImageFormat::webp, fixture, whyNot);
            // A fixture that cannot be encoded here skips the row with the reason, instead of
            // failing it.
            if (options.photoFile.empty()) QSKIP(whyNot.c_str());
        } else if (format == QLatin1String("dng")) {
            test::DngLayout layout;
            layout.width = 320;
            layout.height = 240;
            // The three channels stay between 0 and 1 over the whole frame: at x = 319 and y = 239
            // they are about 0.80, 0.60 and 0.25.
            layout.scene = [](int x, int y) { return std::array<double, 3>{x / 400.0, 0.2 + y / 600.0, 0.6 - x / 900.0}; };
            options.photoFile = test::dngBytes(scratch.path().toStdString(), layout);
            QVERIFY(!options.photoFile.empty());
        }
        EditorSandbox sandbox(options);
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        const int item = 6;
        editor->didSelectItemAt(*editor->filtersCollectionView(), {0, item});
        if (intensity != 100) {
            // Selecting the look that is already applied opens the panel instead of applying it
            // again, so this second call has to follow the first.
            editor->didSelectItemAt(*editor->filtersCollectionView(), {0, item});  // its strength panel
            editor->intensitySlider()->setValue(intensity);
            editor->intensityChanged();
            editor->intensityEditDone();
        }
        editor->stepDust(+1);  // D2
        // The save below should start from a full-size photo that is already there, so the wait
        // comes first.
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        editor->saveFilteredImage();
        QVERIFY(finished.wait(kEditorWaitMs));
        QVERIFY2(finished.first().first().toBool(), qPrintable(editor->lastExportError()));
        QVERIFY(sandbox.waitForPhotos(2));
        const photos::Asset saved = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        const QString savedPath = QString::fromStdString(sandbox.folder() + "/" + saved.relativePath);
        // The export is a JPEG whatever the source was, so the WebP and DNG rows end in .jpg as
        // well.
        QVERIFY2(savedPath.endsWith(QLatin1String(".jpg")), qPrintable(savedPath));

        const QString rendered = scratch.filePath(QStringLiteral("cli.jpg"));
        QProcess cli;
        // The look goes over by its display name, taken from the same index that was selected in
        // the strip, and D2 is where one dust step from the opening D1 leads.
        cli.start(QStringLiteral(BRIMLUX_CLI_PATH),
                  {QStringLiteral("render"), QStringLiteral("--filter"),
                   QString::fromStdString(engine::displayName(engine::allFilters()[size_t(item)])), QStringLiteral("--intensity"),
                   QString::number(intensity), QStringLiteral("--dust"), QStringLiteral("D2"), QStringLiteral("--no-progress"),
                   QString::fromStdString(sandbox.photoPath()), QStringLiteral("-o"), rendered});
        // -1 waits without a time limit. The result is also false when the program could not be
        // started, which keeps the exit code below from being read for a process that never ran.
        QVERIFY(cli.waitForFinished(-1));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        // The same coded picture, byte for byte; only the metadata segments
        // may differ (the editor dates its export by the save).
        const QByteArray exported = imageData(readAll(savedPath));
        const QByteArray expected = imageData(readAll(rendered));
        // Both results are checked for emptiness first, because two empty arrays would compare
        // equal and the test would pass without any picture.
        QVERIFY2(!exported.isEmpty(), qPrintable(savedPath + QStringLiteral(" is not a JPEG")));
        QVERIFY2(!expected.isEmpty(), qPrintable(rendered + QStringLiteral(" is not a JPEG")));
        QVERIFY2(exported == expected,
                 qPrintable(QStringLiteral("%1: the export's picture (%2 bytes) is not the command line's (%3 bytes)")
                                .arg(format)
                                .arg(exported.size())
                                .arg(expected.size())));
    }
};

QTEST_MAIN(ExportFormatsTest)
#include "ExportFormatsTest.moc"
