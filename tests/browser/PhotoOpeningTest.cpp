// SPDX-License-Identifier: MIT
// Opening a photo from the grid: the size it is asked at, the zoom into the
// editor and back, the download spinner, its cancellation and its failure.
#include <QLabel>
#include <QTest>

#include <optional>

#include "browser/PhotoPickerCollectionViewCell.h"
#include "browser/PhotoPickerViewController.h"
#include "browser/ZoomTarget.h"
#include "editor/FiltersViewController.h"
#include "engine/LutManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/browser/BrowserSandbox.h"
#include "tests/support/DngFixture.h"
#include "tests/support/Settle.h"

using namespace brimlux;
using photos::AuthorizationStatus;
using test::BrowserSandbox;

namespace {

// Taps photos in a phone-sized browser over a sandbox library and checks everything between the
// tap and the editor standing on screen, then the way back. The screen tests fill a
// BrowserSandbox, build the picker with showPhoneGrid and pass gridReady before they tap, because
// assets and cells arrive through the event loop. From there waitForEditor and closeEditor bracket
// the time the editor is open, while spinnerOf and FlightRecorder observe the download marks and
// the moving picture. The editor scene has to be registered once before the first tap, and the
// animation switch is process-wide state that is put back after each test.
constexpr int kWaitMs = 30000;

/// A phone-sized browser on `photos` 4:3 photos, large enough that the editor's
/// copy is more than a grid preview (which a library in the cloud keeps at hand).
std::unique_ptr<PhotoPickerViewController> showPhoneGrid(const BrowserSandbox& sandbox, int photos, int height) {
    // Each photo is 60 seconds older than the one before it. The grid sorts newest first, so p0 is
    // item 0, p1 is item 1, and item numbers match the numbers in the file names.
    for (int i = 0; i < photos; ++i)
        sandbox.addPhoto("p" + std::to_string(i) + ".jpg", {90, 90, 90, 255}, 1'500'000'000 - i * 60, 640, 480);
    auto picker = std::make_unique<PhotoPickerViewController>(nullptr, QStringLiteral("iPhone"));
    picker->resize(375, height);
    picker->loadViewIfNeeded();
    picker->show();
    // Called by hand because nothing presents this picker. Appearing is the step that looks at the
    // stored permission and brings up the grid, so without it gridReady would wait in vain.
    picker->viewWillAppear(false);
    return picker;
}

// Needs at least two photos: besides the count it asks for the cell of item 1, which the tests tap
// or measure. With a single photo the wait would run to its limit and return false.
bool gridReady(PhotoPickerViewController& picker, int photos) {
    auto& grid = *picker.photoPickerCollectionView();
    return QTest::qWaitFor([&] { return grid.numberOfItems() == photos && grid.cellForItem({0, 1}); }, kWaitMs);
}

/// Item `item`'s frame in the browser, wherever the grid is scrolled to.
QRect itemFrame(PhotoPickerViewController& picker, int item) {
    auto& grid = *picker.photoPickerCollectionView();
    // The layout gives frames in content coordinates. Taking off the scroll offset turns them into
    // viewport coordinates, and mapTo then moves them into the picker's own, where the fly-in view
    // is measured. At offset 0 on the 375-point grid, item 1 starts at 4 + 88.75 + 4 = 96.75
    // inside the viewport.
    const QRectF frame = grid.frameForItem(item).translated(-grid.contentOffset());
    return QRectF(grid.viewport()->mapTo(&picker, frame.topLeft()), frame.size()).toRect();
}

// Clicks the middle of the item as it lies in the viewport now. It does not scroll, so the item
// has to be on screen already; otherwise the click lands outside the grid's visible part.
void tap(PhotoPickerViewController& picker, int item) {
    auto& grid = *picker.photoPickerCollectionView();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.frameForItem(item).translated(-grid.contentOffset()).center().toPoint());
}

// Neither the list nor the index is checked, so call it only after gridReady has returned true for
// a count above `item`.
std::string identifierAt(const PhotoPickerViewController& picker, int item) {
    return (*picker.userPhotosAssets())[size_t(item)].localIdentifier;
}

/// Whether the cell on screen showing the asset spins; nothing when none shows it.
std::optional<bool> spinnerOf(PhotoPickerViewController& picker, const std::string& identifier) {
    auto& grid = *picker.photoPickerCollectionView();
    // Matches by the asset a cell stands for and not by position, because cells are reused while
    // scrolling. The three answers differ: true for spinning with its backing visible, false for a
    // cell without that, and nullopt for a photo that is off screen.
    for (const auto& path : grid.indexPathsForVisibleItems()) {
        auto* cell = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem(path));
        if (cell && cell->representedAssetIdentifier() == identifier)
            return cell->downloadingIndicator->isAnimating() && cell->downloadingIndicatorBackgroundView->isVisible();
    }
    return std::nullopt;
}

// Counts the indicators alone, whatever their backing does, and adds each bool as 0 or 1. Together
// with spinnerOf it shows that the one spinning cell is the expected one and that no reused cell
// kept its spinner.
int spinningCells(PhotoPickerViewController& picker) {
    auto& grid = *picker.photoPickerCollectionView();
    int spinning = 0;
    for (const auto& path : grid.indexPathsForVisibleItems())
        spinning += static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem(path))->downloadingIndicator->isAnimating();
    return spinning;
}

/// The editor on screen once its transition has ended.
FiltersViewController* waitForEditor(PhotoPickerViewController& picker) {
    // The editor object exists while its opening transition still runs, so both conditions are
    // needed. A timeout gives nullptr, which the callers check before they touch the editor.
    if (!QTest::qWaitFor([&] { return picker.openEditor() && picker.openEditor()->isAppeared(); }, kWaitMs)) return nullptr;
    return picker.openEditor();
}

bool closeEditor(PhotoPickerViewController& picker) {
    if (picker.openEditor()) picker.openEditor()->dismiss(true);
    // Waits until both the presentation and the picker's own hold on the editor are gone, since a
    // later check would otherwise meet a half-closed screen. With no editor open it skips the
    // dismissal and only confirms that state.
    return QTest::qWaitFor([&] { return !picker.presentedViewController() && !picker.openEditor(); }, kWaitMs);
}

/// What the fly-in view goes through: where each flight starts, its steps,
/// and whether the editor's own photo view showed during any of them.
class FlightRecorder : public QObject {
public:
    // Has to be installed before the view is first shown, or the start of that flight is missed.
    // The zoom test does so straight after the tap, before it lets events run.
    FlightRecorder(QWidget* flyIn, PhotoPickerViewController& picker) : picker_(picker) { flyIn->installEventFilter(this); }
    std::vector<QRect> starts;
    int steps = 0;
    int stepsWithEditorPhotoShown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* view = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            // One entry per Show event. The geometry is read at that moment, so it is the start of
            // the flight only because the view is placed before it is shown.
            starts.push_back(view->geometry());
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && view->isVisible()) {
            // A change of both position and size sends a Move and a Resize and so counts twice.
            // The number is good for "at least one" and "more than before", not for an exact count
            // of animation frames.
            ++steps;
            FiltersViewController* editor = picker_.openEditor();
            // Asks isHidden, which looks at the photo view's own state. isVisible would also be
            // false while a parent is not on screen, and would then miss a photo view that was
            // left unhidden during the flight.
            stepsWithEditorPhotoShown += editor && editor->photoImageView() && !editor->photoImageView()->isHidden();
        }
        // Returning false lets the event go on to the view, which still has to move and resize
        // itself.
        return false;
    }

private:
    // Kept by reference, so the picker must outlive the recorder. In the zoom test it does, being
    // declared first and therefore destroyed last.
    PhotoPickerViewController& picker_;
};

// Allows one point of difference in each of left, top, width and height, because item frames and
// the photo's height are fractional and get rounded to whole points. Widths of 88 and 89 match; 88
// and 90 do not.
bool near(QRect a, QRect b) {
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 && std::abs(a.width() - b.width()) <= 1 &&
           std::abs(a.height() - b.height()) <= 1;
}
// A macro and not a function, so that a failure reports the line of the caller and returns from
// the test itself. The arguments are used several times in the text; pass plain values without
// side effects.
#define QCOMPARE_RECT(actual, expected)                                                      \
    QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1,%2 %3x%4 != %5,%6 %7x%8") \
                                                    .arg(actual.x())                         \
                                                    .arg(actual.y())                         \
                                                    .arg(actual.width())                     \
                                                    .arg(actual.height())                    \
                                                    .arg(expected.x())                       \
                                                    .arg(expected.y())                       \
                                                    .arg(expected.width())                   \
                                                    .arg(expected.height())))

}  // namespace

// Qt Test finds its tests in the private slots: initTestCase runs once before them, cleanup after
// each test and each data row, and a slot ending in _data supplies the rows for the slot of the
// same name.
class PhotoOpeningTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;
    std::shared_ptr<engine::LutManager> lutManager_;

private slots:
    void initTestCase() {
        test::prepareScreenTests(userFolders_);
        lutManager_ = std::make_shared<engine::LutManager>();
        // The factory builds a new editor for each request, all around one LutManager. The lambda
        // holds its own shared pointer, so the manager lives as long as the registration does,
        // even beyond this object.
        ui::Storyboard::registerScene(kFiltersScene, [lut = lutManager_] { return new FiltersViewController(lut); });
    }
    // Rows of the zoom test switch animations off for the whole process. A failed check leaves a
    // test early, so the switch is put back here, where it is reached either way.
    void cleanup() { ui::setAnimationsEnabled(true); }

    void zoomTargetSizeFitsTheBoxAboveThePanel_data() {
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<QSizeF>("expected");
        // A 375 x 667-point screen at scale 2: the box is 375 x 447 points.
        QTest::newRow("4:3 landscape") << QSizeF(4000, 3000) << QSizeF(750, 562.5);
        // In pixels the box is 750 x 894. Full height gives a width of 894 x 3/4 = 670.5, which
        // fits, so here the height is the limit.
        QTest::newRow("3:4 portrait") << QSizeF(3000, 4000) << QSizeF(670.5, 894);
        // At the full height this would be 894 x 0.9 = 804.6 wide, more than 750. The width
        // therefore limits a portrait photo too, and the height becomes 750 / 0.9 = 833.33.
        QTest::newRow("9:10 portrait, limited by the width") << QSizeF(900, 1000) << QSizeF(750, 833.333);
        QTest::newRow("square") << QSizeF(2000, 2000) << QSizeF(750, 750);
        QTest::newRow("panorama") << QSizeF(8000, 1000) << QSizeF(750, 93.75);
        QTest::newRow("tall") << QSizeF(1000, 8000) << QSizeF(111.75, 894);
        QTest::newRow("portrait exactly as wide as the box") << QSizeF(375, 447) << QSizeF(750, 894);
        // Both sides are the box's sides times 447, so the ratio is exactly that of the row above
        // and so is the answer: only the ratio counts, not the size of the photo.
        QTest::newRow("landscape exactly as tall as the box") << QSizeF(375 * 447, 447 * 447) << QSizeF(750, 894);
        // Zero by zero has no ratio to divide by, so the result has to equal that of the square
        // row.
        QTest::newRow("unknown size, as a square") << QSizeF(0, 0) << QSizeF(750, 750);
    }
    void zoomTargetSizeFitsTheBoxAboveThePanel() {
        QFETCH(QSizeF, photo);
        QFETCH(QSizeF, expected);
        const QSizeF size = zoomTargetSize(photo, QSizeF(375, 667), 2);
        QVERIFY2(std::abs(size.width() - expected.width()) < 0.01 && std::abs(size.height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void zoomsFromTheCellAndBackToWhereItIsNow_data() {
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("animated, grid unchanged") << true << "";
        QTest::newRow("instant, grid unchanged") << false << "";
        QTest::newRow("animated, a newer photo came first") << true << "new photo";
        QTest::newRow("instant, the cell scrolled off screen") << false << "scrolled";
    }
    void zoomsFromTheCellAndBackToWhereItIsNow() {
        QFETCH(bool, animated);
        QFETCH(QString, meanwhile);
        ui::setAnimationsEnabled(animated);
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPhoneGrid(sandbox, 60, 667);
        QVERIFY(gridReady(*picker, 60));
        const QRect cell = itemFrame(*picker, 1);

        tap(*picker, 1);
        // The pointer is used until the end of the test, over both flights, so one and the same
        // view has to serve the way in and the way out.
        ui::ImageView* flyIn = picker->animator().pickerImageView();
        QVERIFY(flyIn);
        QCOMPARE(flyIn->contentMode(), ui::ViewContentMode::scaleAspectFill);
        FlightRecorder flights(flyIn, *picker);
        FiltersViewController* editor = waitForEditor(*picker);
        QVERIFY(editor);
        // The view leaves the widget tree once the flight is over. Only then is its geometry the
        // final one that the checks below compare.
        QTRY_VERIFY_WITH_TIMEOUT(!flyIn->parent(), kWaitMs);

        // In: from the cell to the photo's size in points (4:3 across the
        // 375-point width), centred in the editor's photo box.
        QCOMPARE(flights.starts.size(), size_t(1));
        QCOMPARE_RECT(flights.starts[0], cell);
        // mapTo works only towards an ancestor, so the editor has to sit inside the picker's
        // widget tree here. The photo is 640 x 480, which across 375 points is 375 x 3/4 = 281.25
        // points high.
        QWidget* box = editor->photoZoomScrollView();
        const QRectF boxFrame(box->mapTo(picker.get(), QPointF()), QSizeF(box->size()));
        const QRect landed =
            QRectF(boxFrame.x() + (boxFrame.width() - 375) / 2, boxFrame.y() + (boxFrame.height() - 281.25) / 2, 375, 281.25)
                .toRect();
        QCOMPARE_RECT(flyIn->geometry(), landed);
        // Holds for the instant rows as well: even without animation the view is moved to its end
        // position once.
        QVERIFY(flights.steps >= 1);
        QCOMPARE(flights.stepsWithEditorPhotoShown, 0);
        QVERIFY(editor->photoImageView()->isVisible());
        QCOMPARE(ui::alpha(editor), 1.0);
        QCOMPARE(ui::alpha(editor->filtersPanelView()), 1.0);
        QCOMPARE(QString::fromStdString(editor->photoAsset()->localIdentifier), QString::fromStdString(identifierAt(*picker, 1)));
        QVERIFY(editor->originalImage());
        QCOMPARE(flyIn->image().size(), QSize(editor->originalImage()->pixelWidth(), editor->originalImage()->pixelHeight()));

        // Stays the cell's first frame unless the grid moves it. In the scrolled row there is no
        // current frame to fly to, so the way out is expected to end where the way in began.
        QRect back = cell;
        if (meanwhile == QLatin1String("new photo")) {
            sandbox.addPhoto("new.jpg", {250, 250, 250, 255}, 1'700'000'000, 64, 48);
            QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 61, kWaitMs);
            // The new photo is dated later than the others and becomes item 0, which pushes the
            // opened one from item 1 to item 2: its left edge goes from 96.75 to 189.5 in the
            // viewport.
            back = itemFrame(*picker, 2);  // one place on
            QVERIFY(back != cell);
        } else if (meanwhile == QLatin1String("scrolled")) {
            // An offset far beyond the content stands for the bottom. Sixty photos make 15 rows of
            // 92.75 points, about 1395 in all, so the first row is well off a 667-point screen.
            picker->photoPickerCollectionView()->setContentOffset({0, 1e9}, false);
            QVERIFY(!picker->selectedPhotoFrame());
        }

        // Out: from where the way in ended back to the cell, the editor's photo hidden.
        const int stepsIn = flights.steps;
        QVERIFY(closeEditor(*picker));
        QCOMPARE(flights.starts.size(), size_t(2));
        QCOMPARE_RECT(flights.starts[1], landed);
        QCOMPARE_RECT(flyIn->geometry(), back);
        QVERIFY(flights.steps > stepsIn);
        QCOMPARE(flights.stepsWithEditorPhotoShown, 0);
        QVERIFY(!flyIn->parent());
    }

    void aDownloadShowsOnItsCellAndGivesWayToTheNextChoice() {
        photos::SimulatedDownload download;
        // Thirty steps of 100 ms give a download of about three seconds, long enough to scroll
        // away and back and to choose another photo while it still runs.
        download.steps = 30;
        download.stepDelay = std::chrono::milliseconds(100);
        download.previewsOnDevice = true;
        BrowserSandbox sandbox(AuthorizationStatus::authorized, download);
        auto picker = showPhoneGrid(sandbox, 60, 667);
        QVERIFY(gridReady(*picker, 60));
        auto& grid = *picker->photoPickerCollectionView();
        const std::string a = identifierAt(*picker, 0), b = identifierAt(*picker, 1);

        tap(*picker, 0);
        QTRY_COMPARE_WITH_TIMEOUT(spinnerOf(*picker, a), std::optional<bool>(true), kWaitMs);
        QCOMPARE(spinningCells(*picker), 1);
        // Its cell handed out for other photos does not spin; back on screen, A's does.
        grid.setContentOffset({0, 1e9}, false);
        QCOMPARE(spinningCells(*picker), 0);
        grid.setContentOffset({0, 0}, false);
        // Compared at once and not waited for: the spinner has to be set when the cell is handed
        // out again, not with the next progress report.
        QCOMPARE(spinnerOf(*picker, a), std::optional<bool>(true));

        // Enter on B: A's download gives way at once, B's shows.
        grid.setFocusedItem(1);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(spinnerOf(*picker, a), std::optional<bool>(false));
        QTRY_COMPARE_WITH_TIMEOUT(spinnerOf(*picker, b), std::optional<bool>(true), kWaitMs);
        QCOMPARE(spinningCells(*picker), 1);

        FiltersViewController* editor = waitForEditor(*picker);
        QVERIFY(editor);
        QCOMPARE(editor->photoAsset()->localIdentifier, b);
        QCOMPARE(spinningCells(*picker), 0);
        // While it is open the grid chooses nothing.
        picker->didSelectItemAt(grid, {0, 2});
        QCOMPARE(picker->selectedAsset()->localIdentifier, b);
        test::settle();  // A's download has given up and said so
        // The late answer for A must neither replace nor close the editor that B opened.
        QCOMPARE(picker->presentedViewController(), editor);
        QVERIFY(closeEditor(*picker));
    }

    void aRawFileOpensOnItsPreviewAndIsEditedOnItsDevelopedData() {
        // Grey light with a blue preview as large as the photo: the editor's
        // first picture is the preview, its looks are previewed on the grey.
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        test::DngLayout layout;
        layout.width = 640;
        layout.height = 480;
        layout.dateTime = "2030:01:01 00:00:00";  // the newest, first in the grid
        // Blue preview against grey sensor data makes the two sources easy to tell apart by one
        // pixel, and equal dimensions mean the size cannot give it away.
        layout.previewJpeg = *imaging::encodeJpeg(*test::solid(640, 480, {20, 40, 230, 255}));
        layout.previewWidth = 640;
        layout.previewHeight = 480;
        QVERIFY(test::writeDng(sandbox.path("IMG_0001.DNG"), layout));
        auto picker = showPhoneGrid(sandbox, 1, 667);
        QVERIFY(gridReady(*picker, 2));
        QCOMPARE(identifierAt(*picker, 0), photos::localIdentifierForPath("IMG_0001.DNG"));
        tap(*picker, 0);
        ui::ImageView* flyIn = picker->animator().pickerImageView();
        QVERIFY(flyIn);
        FiltersViewController* editor = waitForEditor(*picker);
        QVERIFY(editor);
        // A copy, so it keeps the first picture even if the view is given another one later.
        const QImage first = flyIn->image();
        QVERIFY(!first.isNull());
        const QColor firstCentre = first.pixelColor(first.width() / 2, first.height() / 2);
        QVERIFY2(firstCentre.blue() > 200 && firstCentre.red() < 60, "the first picture is not the camera's preview");
        // False while there is no original yet, so it can be polled. The preview's centre has blue
        // and red about 210 apart, while developed grey has them nearly equal; a difference below
        // 10 therefore means the developed data is in place.
        const auto developedCentre = [&] {
            const auto& original = editor->originalImage();
            if (!original) return false;
            const test::Rgba centre = test::at(*original->bitmap(), original->pixelWidth() / 2, original->pixelHeight() / 2);
            return std::abs(int(centre.b) - int(centre.r)) < 10;
        };
        QTRY_VERIFY_WITH_TIMEOUT(developedCentre(), kWaitMs);
        QCOMPARE(editor->originalImage()->pixelWidth(), first.width());
        QVERIFY(closeEditor(*picker));
    }

    void aPhotoThatCannotBeOpenedSaysWhyInsteadOfOpening() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        sandbox.addPhoto("whole.jpg", {30, 160, 90, 255}, 1'600'000'000);
        sandbox.addCutShortPhoto("interrupted.jpg", 1'600'000'100);
        auto picker = showPhoneGrid(sandbox, 0, 667);
        QVERIFY(gridReady(*picker, 2));
        QCOMPARE(identifierAt(*picker, 0), photos::localIdentifierForPath("interrupted.jpg"));
        // Looked up anew on each call, since the label may not exist before the first message;
        // hence the null check at its uses.
        auto message = [&] { return picker->findChild<QLabel*>(QStringLiteral("briefMessage")); };
        // Chosen again, it says so again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            tap(*picker, 0);
            QTRY_VERIFY_WITH_TIMEOUT(message() && message()->isVisible(), kWaitMs);
            // The text takes the file name and then a reason. With an empty reason it becomes the
            // part before it, so a message that is longer than this prefix proves that a reason
            // was given.
            const QString prefix = foundation::localizedText("PhotoPickerVC.PhotoFileUnreadable", "")
                                       .arg(QStringLiteral("interrupted.jpg"), QString());
            QVERIFY2(message()->text().startsWith(prefix) && message()->text().size() > prefix.size(),
                     qPrintable(message()->text()));
            QVERIFY2(!message()->text().contains(QString::fromStdString(sandbox.folder())), qPrintable(message()->text()));
            QVERIFY(!picker->openEditor());
            QVERIFY(!picker->presentedViewController());
            // Hidden by hand so that the second round waits for a new message and is not satisfied
            // by the one still showing.
            message()->hide();
        }
        QVERIFY(photos::SharedPhotoLibrary::shared().fetchAssets().front().unreadable);
    }

    void aFailedDownloadStopsItsSpinnerAndSaysSo() {
        photos::SimulatedDownload download;
        download.steps = 6;
        download.stepDelay = std::chrono::milliseconds(250);
        // Failing after step 4 of 6, at 250 ms each, leaves about a second in which the spinner
        // can be seen before the failure arrives.
        download.failAfterStep = 4;
        download.previewsOnDevice = true;
        BrowserSandbox sandbox(AuthorizationStatus::authorized, download);
        auto picker = showPhoneGrid(sandbox, 8, 667);
        QVERIFY(gridReady(*picker, 8));
        const std::string a = identifierAt(*picker, 0);

        tap(*picker, 0);
        QTRY_COMPARE_WITH_TIMEOUT(spinnerOf(*picker, a), std::optional<bool>(true), kWaitMs);
        auto message = [&] { return picker->findChild<QLabel*>(QStringLiteral("briefMessage")); };
        QTRY_VERIFY_WITH_TIMEOUT(message() && message()->isVisible(), kWaitMs);
        QCOMPARE(message()->text(), foundation::localizedText("PhotoPickerVC.DownloadFailed", ""));
        QCOMPARE(spinnerOf(*picker, a), std::optional<bool>(false));
        QVERIFY(!picker->openEditor());
        QVERIFY(!picker->presentedViewController());
        // Nothing is left waiting: the same photo can be chosen again.
        tap(*picker, 0);
        QTRY_COMPARE_WITH_TIMEOUT(spinnerOf(*picker, a), std::optional<bool>(true), kWaitMs);
    }
};

QTEST_MAIN(PhotoOpeningTest)
#include "PhotoOpeningTest.moc"
