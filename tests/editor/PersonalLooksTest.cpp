// SPDX-License-Identifier: MIT
// A person's own looks in the editor: imported, shown in the strip after the
// built-in ones, rendered and exported through the same chain, and removed.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <map>

#include "editor/FiltersCollectionViewCell.h"
#include "editor/PersonalLooks.h"
#include "engine/LookFiles.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainQueueExecutor.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"
#include "tests/editor/EditorSandbox.h"

using namespace brimlux;
using engine::Dust;
using test::EditorSandbox;
using test::kEditorWaitMs;

namespace {

/// A .cube table of `n`³ rows whose output at (r, g, b) is `look(r, g, b)`.
QByteArray cubeText(int n, const std::function<std::array<double, 3>(double, double, double)>& look) {
    // The size line promises n³ rows, and the loops below write exactly that many: 8 for n = 2,
    // 729 for n = 9.
    QByteArray text = "TITLE \"test\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n";
    // Red runs fastest and blue slowest, which is the row order of the .cube format. Swapping the
    // loops would still give a table of the right length, but with its channels exchanged.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Grid indices become inputs from 0 to 1: with n = 9, index 4 gives 4 / 8 = 0.5. n
                // must be at least 2, because n - 1 is the divisor.
                const auto out = look(r / double(n - 1), g / double(n - 1), b / double(n - 1));
                text += QByteArray::number(out[0], 'f', 6) + ' ' + QByteArray::number(out[1], 'f', 6) + ' ' +
                        QByteArray::number(out[2], 'f', 6) + '\n';
            }
    return text;
}

/// A look far from every built-in one: the channels turned round, the shadows lifted.
QByteArray tealFade() {
    // Every output stays inside 0 to 1, so nothing is clipped: black becomes (0.1, 0.05, 0.2) and
    // white becomes (0.9, 0.95, 0.9).
    return cubeText(9, [](double r, double g, double b) {
        return std::array<double, 3>{0.1 + 0.8 * g, 0.05 + 0.9 * b, 0.2 + 0.7 * r};
    });
}

// Calls the strip's selection handler directly instead of sending a mouse click. `item` counts
// within section 0, where the built-in looks take 0 to 32 and personal ones follow from 33.
// Selecting the item that is already applied opens its strength instead of applying it again.
void select(FiltersViewController& editor, int item) { editor.didSelectItemAt(*editor.filtersCollectionView(), {0, item}); }

// An image alone is not enough, since it may belong to an earlier request. The wait ends when the
// request shown is also the latest one made: with three requests made and the second on screen, it
// goes on waiting.
bool waitForPreview(FiltersViewController& editor) {
    return QTest::qWaitFor(
        [&] { return editor.visibleFilteredImage() && editor.shownPreviewRequest() == editor.previewRequests(); }, kEditorWaitMs);
}

/// The chain with `cube` rendered directly by the engine, as the preview must show it.
imaging::BitmapPtr directRender(FiltersViewController& editor, const imaging::Filter& cube, Dust dust, double intensity) {
    // `intensity` is a fraction here, while the editor's slider counts to 100, so a slider at 40
    // is compared with 0.4.
    const imaging::Image chain = editor.filterManager()->filterChain(cube, dust, editor.sourceCIImage(), false, intensity);
    return editor.filterManager()->context().createBitmap(chain, editor.sourceCIImage().extent());
}

// False when there is no preview or nothing to compare it with, so a failed render on either side
// fails the check instead of crashing it.
bool shows(FiltersViewController& editor, const imaging::BitmapPtr& expected) {
    if (!editor.visibleFilteredImage() || !expected) return false;
    const imaging::Bitmap& shown = *editor.visibleFilteredImage()->bitmap();
    // The sizes are compared first, so the pixel comparison runs just for bitmaps of equal size. A
    // difference of 1 passes and 2 fails.
    return shown.width() == expected->width() && shown.height() == expected->height() &&
           test::maxDifference(shown, *expected) <= 1;
}

/// A window of the application that is on screen, by its object name.
template <typename T>
T* shownWindow(const QString& name) {
    // The visibility test matters because a closed dialog can remain among the top-level widgets
    // until it is deleted, and an earlier one may have the same object name.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible() && window->objectName() == name) return window;
    return nullptr;
}

// Runs the event loop until the window appears, so dialogs opened from queued work get their turn.
// The condition stores what it found in `window`, and a timeout gives null, which callers must
// check.
template <typename T>
T* waitForWindow(const QString& name) {
    T* window = nullptr;
    return QTest::qWaitFor([&] { return (window = shownWindow<T>(name)) != nullptr; }, kEditorWaitMs) ? window : nullptr;
}

// Finds the button by role, so the check does not depend on its label or position. It returns
// straight after the click, which may close the box, and does not touch the button list again.
void clickButton(QMessageBox& box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == role) return button->click();
    // QFAIL records the failure and leaves just this function; the calling test goes on to its
    // next line.
    QFAIL("no button of that role");
}

/// Each file of the folder, hidden ones included, with its bytes.
std::map<QString, QByteArray> folderContents(const QString& folder) {
    // The map is ordered by file name, so two snapshots compare equal whatever order the folder
    // listing had. A folder that does not exist gives an empty map.
    std::map<QString, QByteArray> contents;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) contents[info.fileName()] = file.readAll();
    }
    return contents;
}

}  // namespace

// The tests share one PersonalLooks object, one LUT manager and one look folder, while each opens
// its own editor sandbox. They depend on `cleanup` to empty the look folder, because they count
// strip items from a start of 33.
class PersonalLooksTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;
    QTemporaryDir files_;  // where the person keeps look files, outside the application's folders

    // Must name the folder the look store really uses; `initTestCase` compares the two before any
    // test relies on it.
    QString lookFolder() const { return userFolders_.path() + QStringLiteral("/data/looks"); }

    // Writes a look file and returns its path, or an empty string if it could not be opened or
    // fully written. An existing file of that name is overwritten, so `subfolder` is there for two
    // files that must share a name.
    QString writeFile(const QString& name, const QByteArray& bytes, const QString& subfolder = {}) {
        const QString folder = files_.path() + QLatin1Char('/') + subfolder;
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        // The QFile is closed and flushed as the function returns, so the caller can hand the path
        // to the importer at once.
        return file.fileName();
    }

    /// Imports as the menu and a drop do; the result is the finished signal's arguments.
    QList<QVariant> import(const QStringList& files, QWidget* parent) {
        // The spy has to exist before the import starts. Its `wait` then counts a signal that
        // arrives while the event loop runs, so this relies on `importFinished` coming after
        // `importFiles` has returned.
        QSignalSpy finished(&PersonalLooks::shared(), &PersonalLooks::importFinished);
        PersonalLooks::shared().importFiles(files, parent);
        // A timeout gives an empty list, whose value(0) reads as 0, the same as an import that
        // took nothing. The refusal test therefore also checks the number of messages in value(1).
        if (!finished.wait(kEditorWaitMs)) return {};
        // Argument 0 is the number of looks taken; argument 1 is a list with one line for each
        // refused file.
        return finished.first();
    }

private slots:
    void initTestCase() {
        // The folders are set up before anything asks for the LUT manager or the store. The
        // comparison below then proves that the store lies inside the temporary directory, which
        // matters because `cleanup` deletes that folder recursively.
        test::prepareScreenTests(userFolders_);
        test::sharedLutManager();
        QCOMPARE(QString::fromStdString(PersonalLooks::store().folder()), lookFolder());
    }
    // Qt Test runs this after each test, failed ones included. A dialog or menu still open would
    // otherwise be found by name in the next test, and a look left in the folder would make its
    // strip start above 33 items.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) || qobject_cast<QMenu*>(widget)) widget->close();
        QDir(lookFolder()).removeRecursively();
    }

    void aLookOfOnesOwnWorksAsABuiltInOne() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        const QImage original = editor->photoImageView()->image();
        // Thumbnails arrive over time. Waiting for the full set here means the built-in one used
        // for comparison further down is already present.
        QTRY_VERIFY_WITH_TIMEOUT(editor->filterManager()->filterThumbnails().size() == 33, kEditorWaitMs);
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 33);

        const QString file = writeFile(QStringLiteral("Teal Fade.cube"), tealFade());
        const QList<QVariant> result = import({file}, editor);
        QCOMPARE(result.value(0).toInt(), 1);
        QVERIFY(result.value(1).toStringList().isEmpty());
        // The open editor shows it at once, after the 33, as "Yours".
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 34);
        // The built-in looks are items 0 to 32, so the first personal one is at 33. This copy
        // serves below as the key into the thumbnails and the stored strengths.
        const engine::Look look = editor->filtersAvailable()[0][33];
        QVERIFY(look.personal());
        // The table's TITLE line says "test", so this also shows that the name comes from the file
        // name without its extension.
        QCOMPARE(engine::displayName(look), std::string("Teal Fade"));
        // Brings the item into view before its cell is asked for, as the strip may be too short to
        // show item 33 from the start.
        editor->filtersCollectionView()->scrollToItem({0, 33}, false);
        QTRY_VERIFY_WITH_TIMEOUT(editor->filterManager()->filterThumbnails().count(look), kEditorWaitMs);
        auto* cell = static_cast<FiltersCollectionViewCell*>(editor->filtersCollectionView()->cellForItem({0, 33}));
        QVERIFY(cell);
        QTRY_VERIFY(!cell->filterExampleImage->image().isNull());
        QCOMPARE(cell->filterLabel->text(), QStringLiteral("Teal Fade"));
        QCOMPARE(cell->filterDescriptionLabel->text(), QStringLiteral("Yours"));
        // Its thumbnail is made from the photo as the others are: same size, its own colours.
        const auto& thumbnails = editor->filterManager()->filterThumbnails();
        const imaging::Picture& own = thumbnails.at(look);
        const imaging::Picture& builtIn = thumbnails.at(engine::allFilters()[0]);
        QCOMPARE(own.pixelWidth(), builtIn.pixelWidth());
        QCOMPARE(own.pixelHeight(), builtIn.pixelHeight());
        QCOMPARE(own.scale(), builtIn.scale());
        // 30 is far above the difference of 1 allowed between equal renderings, so a thumbnail
        // made with the wrong look or with none would not pass by rounding.
        QVERIFY(test::maxDifference(*own.bitmap(), *builtIn.bitmap()) > 30);

        // What the engine makes of the file when told to use it directly.
        const auto table = engine::readLookFile(file.toStdString());
        QVERIFY(table);
        const auto cube = table->cubeFilter();
        QVERIFY(cube);

        // The first click applies it with the dust in use.
        select(*editor, 33);
        QVERIFY(waitForPreview(*editor));
        // Expects the state of a freshly opened editor: dust D1 and full strength.
        QVERIFY(shows(*editor, directRender(*editor, *cube, Dust::D1, 1.0)));
        // The second opens its strength; the strength and the dust change the preview as they do for any look.
        select(*editor, 33);
        QVERIFY(editor->filterEditingInProgress());
        QVERIFY(editor->intensityTitleLabel()->text().endsWith(QStringLiteral("Teal Fade")));
        // The slider's handlers are called by hand, in the order of a drag: move, report the
        // change, finish the edit.
        editor->intensitySlider()->setValue(40);
        editor->intensityChanged();
        editor->intensityEditDone();
        // The strength is kept per look on the slider's scale, and 40 here becomes the 0.4 of the
        // next rendering. Stepping the dust from D1 to D2 must leave it as it is.
        QCOMPARE(editor->filtersIntensity().at(look), 40);
        editor->stepDust(+1);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, directRender(*editor, *cube, Dust::D2, 0.4)));

        // Holding the photo shows the original.
        ui::ScrollView* view = editor->photoZoomScrollView();
        view->setFocus();
        QTest::keyPress(view, Qt::Key_Space);
        // Keeps the key down while events run, so that a hold that starts after a delay has begun
        // before the check. The release is checked without any wait and must take effect at once.
        QTest::qWait(450);
        QVERIFY(editor->originalIsShown());
        QCOMPARE(editor->photoImageView()->image(), original);
        QTest::keyRelease(view, Qt::Key_Space);
        QVERIFY(!editor->originalIsShown());

        // An editor opened later finds the look too.
        {
            // Built on the same LUT manager after the import, so it has to find the look at
            // start-up and not through a change signal. It is gone again before the export begins.
            FiltersViewController later(test::sharedLutManager());
            QCOMPARE(later.filtersAvailable()[0].size(), size_t(34));
            QCOMPARE(later.filtersAvailable()[0].back(), look);
        }

        // The export renders the full-size photo through the same chain.
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        editor->saveFilteredImage();
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.first().first().toBool(), true);
        // Two photos are the sandbox's own and the exported one; the new one is expected at the
        // front of the fetched list.
        QVERIFY(sandbox.waitForPhotos(2));
        const photos::Asset saved = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        auto decoded = imaging::decodeImageFile(sandbox.folder() + "/" + saved.relativePath);
        QVERIFY(decoded);
        const imaging::Image source = imaging::Image::fromBitmap(imaging::decodeImageFile(sandbox.photoPath())->bitmap);
        // The expected picture is also encoded as JPEG and decoded again, so both sides carry the
        // same compression loss and a tolerance of 1 is enough. Comparing with the unencoded
        // rendering would mix that loss into the result.
        const auto expected = imaging::decodeImageData(
            *imaging::renderJpeg(editor->filterManager()->context(),
                                 editor->filterManager()->filterChain(*cube, Dust::D2, source, true, 0.4), source.extent(), {}),
            "expected");
        QVERIFY(expected);
        // The width must be that of the source file, which shows that the export did not reuse a
        // smaller preview.
        QCOMPARE(decoded->bitmap->width(), source.extent().w);
        const int difference = test::maxDifference(*decoded->bitmap, *expected->bitmap);
        QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
    }

    // The command line adds and removes looks while an editor is open: the
    // strip follows the folder, and a look that went is no longer applied.
    void theStripFollowsLooksChangedOutsideTheApplication() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        const engine::LookStore store = PersonalLooks::store();
        const QString file = writeFile(QStringLiteral("Teal Fade.cube"), tealFade());
        // Adds the look through the engine and bypasses PersonalLooks::shared(), so no import
        // signal is awaited here; the strip's count is polled until it follows.
        QVERIFY(engine::addLook(store, file.toStdString(), std::nullopt));  // as `brimlux-cli looks add` does
        QTRY_COMPARE_WITH_TIMEOUT(editor->filtersCollectionView()->numberOfItems(), 34, kEditorWaitMs);
        select(*editor, 33);
        QVERIFY(editor->activeFilterIndexPath());
        QVERIFY(store.remove("Teal Fade"));  // as `brimlux-cli looks remove` does
        QTRY_COMPARE_WITH_TIMEOUT(editor->filtersCollectionView()->numberOfItems(), 33, kEditorWaitMs);
        // Item 33 no longer exists in a strip of 33, whose last index is 32, so a selection left
        // in place would point past the end.
        QVERIFY(!editor->activeFilterIndexPath());
    }

    void removingALookAsksFirst() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        const QImage original = editor->photoImageView()->image();
        // Gives the strip Alpha at 33 and Beta at 34. Beta is a plain negative, so its preview
        // cannot be mistaken for Alpha's.
        QCOMPARE(import({writeFile(QStringLiteral("Alpha.cube"), tealFade()),
                         writeFile(QStringLiteral("Beta.cube"), cubeText(2,
                                                                         [](double r, double g, double b) {
                                                                             return std::array<double, 3>{1 - r, 1 - g, 1 - b};
                                                                         }))},
                        editor)
                     .value(0)
                     .toInt(),
                 2);
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 35);
        select(*editor, 34);  // Beta
        QVERIFY(waitForPreview(*editor));
        // Held so that the check after Alpha's removal can compare the bitmap itself: the preview
        // on screen must be the same one, not a new rendering with equal pixels.
        const imaging::BitmapPtr betaPreview = editor->visibleFilteredImage()->bitmap();
        QWidget* window = editor->window();
        // Keys reach the editor's window once the dialogs before them have gone.
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QApplication::setActiveWindow(window);
            QTRY_VERIFY(window->isActiveWindow());
            QTest::keyClick(window, k, modifiers);
        };

        // Goes through the whole removal dialogue: the menu with its single entry, the question
        // naming the look, then the button with the role `answer`. The menu must already have been
        // requested by a key or a right click.
        auto removeFromMenu = [&](const QString& name, QMessageBox::ButtonRole answer) {
            auto* menu = waitForWindow<QMenu>(QStringLiteral("lookMenu"));
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("Remove Look..."));
            // The question is answered further down in this same lambda, so the action must open
            // it without blocking; a nested dialog loop would hold the test at this line.
            menu->actions().first()->trigger();
            // Triggering an action from code does not close its menu as a click would, and an open
            // menu would be found by the next search for "lookMenu".
            menu->close();
            auto* question = waitForWindow<QMessageBox>(QStringLiteral("lookRemovalQuestion"));
            QVERIFY(question);
            QVERIFY2(question->text().contains(QStringLiteral("\u201c") + name + QStringLiteral("\u201d")),
                     qPrintable(question->text()));
            clickButton(*question, answer);
        };

        // The Menu key offers the applied look's removal; Cancel keeps it.
        key(Qt::Key_Menu);
        removeFromMenu(QStringLiteral("Beta"), QMessageBox::RejectRole);
        // There is no event to wait for when nothing should happen, so a removal made in spite of
        // Cancel gets a moment to show itself.
        QTest::qWait(100);
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 35);
        QVERIFY(QFile::exists(lookFolder() + QStringLiteral("/Beta.cube")));
        QCOMPARE(editor->activeFilterIndexPath()->item, 34);

        // A right click on another of them removes it; the applied look stays
        // applied where the strip now has it.
        editor->filtersCollectionView()->scrollToItem({0, 33}, false);
        QWidget* alpha = editor->filtersCollectionView()->cellForItem({0, 33});
        QVERIFY(alpha);
        // The event carries the position both in the cell's coordinates and on the screen, as a
        // real right click does. It goes to Alpha's cell while Beta is the applied look.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), alpha->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(alpha, &click);
        removeFromMenu(QStringLiteral("Alpha"), QMessageBox::DestructiveRole);
        QTRY_COMPARE(editor->filtersCollectionView()->numberOfItems(), 34);
        QVERIFY(!QFile::exists(lookFolder() + QStringLiteral("/Alpha.cube")));
        // With Alpha gone, Beta moves from 34 to 33. The index has to follow the look, because the
        // old one would now lie past the end of 34 items.
        QCOMPARE(editor->activeFilterIndexPath()->item, 33);
        QCOMPARE(engine::displayName(editor->activeFilter()), std::string("Beta"));
        QCOMPARE(editor->visibleFilteredImage()->bitmap(), betaPreview);

        // Removing the applied look leaves the photo without a look, as the editor opens.
        key(Qt::Key_F10, Qt::ShiftModifier);
        removeFromMenu(QStringLiteral("Beta"), QMessageBox::DestructiveRole);
        QTRY_COMPARE(editor->filtersCollectionView()->numberOfItems(), 33);
        QVERIFY(!editor->activeFilterIndexPath());
        QVERIFY(!editor->imageFiltered());
        QCOMPARE(editor->photoImageView()->image(), original);
        QVERIFY(folderContents(lookFolder()).empty());
        // The strip's keys start from the first look again.
        key(Qt::Key_Right);
        QCOMPARE(editor->activeFilterIndexPath()->item, 0);

        // The built-in looks have no menu.
        key(Qt::Key_Menu);
        QWidget* first = editor->filtersCollectionView()->cellForItem({0, 0});
        QVERIFY(first);
        QContextMenuEvent onBuiltIn(QContextMenuEvent::Mouse, QPoint(20, 20), first->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(first, &onBuiltIn);
        QTest::qWait(100);
        QVERIFY(!shownWindow<QMenu>(QStringLiteral("lookMenu")));
    }

    // Qt Test pairs this with the test of the same name without `_data` and runs that test once
    // per row. Each row gives a file name, its bytes and a part of the expected reason, in the
    // order of the columns.
    void refusedFileChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a value that is no number")
            << QStringLiteral("Broken.cube") << QByteArray("LUT_3D_SIZE 2\n0 0 0\n1 0 zero\n")
            << QStringLiteral("is not a number");
        // A size of 2 calls for 2³ = 8 rows and the file has 2, which are the two numbers in the
        // expected text.
        QTest::newRow("a table cut short") << QStringLiteral("Short.cube") << QByteArray("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n")
                                           << QStringLiteral("the table ends after 2 of the 8 rows");
        const auto png = imaging::encodePng(*test::photoLike(10, 10));
        // The length is passed because PNG data contains zero bytes, where a plain C string would
        // end. QByteArray copies the bytes, so `png` need not outlive this function.
        QTest::newRow("a picture that is no look image")
            << QStringLiteral("Holiday.png") << QByteArray(reinterpret_cast<const char*>(png->data()), qsizetype(png->size()))
            << QStringLiteral("is 10 x 10 pixels");
        // A valid table that differs from the one already kept, so the refusal must come from the
        // name and not from equal contents.
        QTest::newRow("the name of a look already kept") << QStringLiteral("Kept.cube")
                                                         << cubeText(2,
                                                                     [](double r, double g, double b) {
                                                                         return std::array<double, 3>{b, g, r};
                                                                     })
                                                         << QStringLiteral("there is already a look named 'Kept'");
        // The table is the same valid one other tests import without trouble, which leaves the
        // name as the reason for the refusal.
        QTest::newRow("the name of a built-in look")
            << QStringLiteral("S7.cube") << tealFade() << QStringLiteral("is the name of a built-in look");
    }
    void refusedFileChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        // Each row starts with one look already kept. Its source goes into a subfolder, so the row
        // that also uses Kept.cube does not overwrite it.
        QCOMPARE(import({writeFile(QStringLiteral("Kept.cube"), tealFade(), QStringLiteral("earlier"))}, editor).value(0).toInt(),
                 1);
        // Both snapshots are taken after Kept was imported and before the refused file, so they
        // hold exactly the state that must survive.
        const auto before = folderContents(lookFolder());
        const auto strip = editor->filtersAvailable()[0];
        QCOMPARE(strip.size(), size_t(34));

        const QList<QVariant> result = import({writeFile(name, contents)}, editor);
        QCOMPARE(result.value(0).toInt(), 0);
        QCOMPARE(result.value(1).toStringList().size(), 1);
        // One short message names the file and says why.
        auto* message = waitForWindow<QMessageBox>(QStringLiteral("lookImportRefusals"));
        QVERIFY(message);
        const QString line = result.value(1).toStringList().first();
        // The reason is matched as a part of the line, while the file name must stand at its very
        // start.
        QVERIFY2(line.startsWith(name + QStringLiteral(": ")) && line.contains(reason), qPrintable(line));
        QVERIFY2(message->text().contains(line), qPrintable(message->text()));
        QVERIFY2(!message->text().contains(files_.path()), "the whole path says no more than the name");
        // Nothing else changed: no copy, no leftover, the same strip.
        QVERIFY(folderContents(lookFolder()) == before);
        QVERIFY(editor->filtersAvailable()[0] == strip);
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 34);
        clickButton(*message, QMessageBox::AcceptRole);
    }

    void someFilesOfOneImportAreTaken() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        // The good file comes first, so this shows that a later refusal does not undo what was
        // already taken. The counts are 1 taken and 1 refused.
        const QList<QVariant> result =
            import({writeFile(QStringLiteral("Good.cube"), tealFade()), writeFile(QStringLiteral("Bad.cube"), "LUT_3D_SIZE 1\n")},
                   editor);
        QCOMPARE(result.value(0).toInt(), 1);
        QCOMPARE(result.value(1).toStringList().size(), 1);
        QVERIFY(result.value(1).toStringList().first().startsWith(QStringLiteral("Bad.cube: ")));
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 34);
        QCOMPARE(engine::displayName(editor->filtersAvailable()[0].back()), std::string("Good"));
        // The message box is left open here; `cleanup` closes it.
        QVERIFY(waitForWindow<QMessageBox>(QStringLiteral("lookImportRefusals")));
    }
};

// Supplies `main` with a QApplication and runs the private slots as tests. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PersonalLooksTest)
#include "PersonalLooksTest.moc"
