// SPDX-License-Identifier: MIT
// The editor against the real engine and a sandbox library.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "editor/ExportButton.h"
#include "editor/FiltersCollectionViewCell.h"
#include "editor/RatingPrompt.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Haptics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainQueueExecutor.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/WebPages.h"
#include "tests/editor/EditorSandbox.h"
#include "tests/support/Settle.h"

using namespace brimlux;
using engine::Dust;
using engine::FilterType;
using test::EditorSandbox;
using test::kEditorWaitMs;

namespace {

// Drives a presented editor over a sandbox library by direct calls, keys and mouse events, then
// waits on preview request numbers, signals or the library's photo count. What is on screen is
// judged against a render made directly by the editor's own filter manager. Tests open a sandbox
// of their own, but the animation switch, the URL opener, the review answer and the export counter
// are shared by the whole process, so cleanup puts them back after each test.
FilterType filterAt(int item) { return engine::allFilters()[size_t(item)]; }

void select(FiltersViewController& editor, int item) { editor.didSelectItemAt(*editor.filtersCollectionView(), {0, item}); }

/// Waits until the newest preview asked for is on screen.
bool waitForPreview(FiltersViewController& editor) {
    return QTest::qWaitFor(
        [&] { return editor.visibleFilteredImage() && editor.shownPreviewRequest() == editor.previewRequests(); }, kEditorWaitMs);
}

/// The preview the engine makes for these settings, rendered directly.
imaging::BitmapPtr expectedPreview(FiltersViewController& editor, FilterType filter, Dust dust, double intensity) {
    return editor.filterManager()->applyFilter(filter, dust, editor.sourceCIImage(), false, intensity);
}

/// The preview on screen has the pixels of that render: previews are mixed
/// from kept parts of the chain, so each channel may differ by one level.
bool shows(FiltersViewController& editor, const imaging::BitmapPtr& expected) {
    if (!editor.visibleFilteredImage() || !expected) return false;
    const imaging::Bitmap& shown = *editor.visibleFilteredImage()->bitmap();
    return shown.width() == expected->width() && shown.height() == expected->height() &&
           test::maxDifference(shown, *expected) <= 1;
}

/// Mean absolute difference of the colour channels of two equally sized bitmaps.
double meanDifference(const imaging::Bitmap& a, const imaging::Bitmap& b) {
    // The loops run over the first bitmap's size and read the second at the same places, so the
    // second must be at least as large. Three channels are summed and the fourth is left out.
    double sum = 0;
    size_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c, ++count) sum += std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
    // Bitmaps without pixels give 255, the largest mean there can be, instead of a division by
    // zero.
    return count ? sum / double(count) : 255;
}

}  // namespace

class FiltersViewControllerTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() {
        test::prepareScreenTests(userFolders_);
        test::sharedLutManager();  // the cube preload starts, as at the application's start
    }
    // Runs after each test function and each data row, also when a check failed. A failed check
    // returns from the test at once, so a test that turned animations off or installed an opener
    // may never reach its own restoring lines.
    void cleanup() {
        ui::setAnimationsEnabled(true);
        ui::resetUrlOpener();
        setReviewAnswerForTesting({});
        foundation::UserDefaults::standard().removeObjectForKey(QStringLiteral("ExportCount"));
    }

    void opensShowingThePhotoWithoutLook_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("photo enlarged to fit") << QSize(900, 700);
        // The photo box is exactly as tall as the photo: it fits at zoom 1.
        QTest::newRow("photo at its own size") << QSize(900, 340);
    }
    void opensShowingThePhotoWithoutLook() {
        QFETCH(QSize, window);
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor(window);
        QVERIFY(editor);
        QCOMPARE(editor->photoImageView()->image().size(), QSize(160, 120));
        QVERIFY(!editor->activeFilterIndexPath());
        QCOMPARE(editor->currentDust(), Dust::D1);
        QCOMPARE(editor->filtersCollectionView()->numberOfItems(), 33);
        // The strip fills in with the photo through each look.
        QTRY_VERIFY_WITH_TIMEOUT(editor->filterManager()->filterThumbnails().size() == 33, kEditorWaitMs);
        auto* first = static_cast<FiltersCollectionViewCell*>(editor->filtersCollectionView()->cellForItem({0, 0}));
        QVERIFY(first);
        QTRY_VERIFY(!first->filterExampleImage->image().isNull());
        QCOMPARE(first->filterLabel->text(), QString::fromStdString(engine::displayName(filterAt(0))));
        // The photo is fitted into its view, whole and centred.
        const QRectF frame = editor->photoZoomScrollView()->zoomingViewFrame();
        const QRectF bounds = editor->photoZoomScrollView()->rect();
        QVERIFY(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame));
        QVERIFY(std::abs(frame.center().x() - bounds.center().x()) < 1 && std::abs(frame.center().y() - bounds.center().y()) < 1);
        QVERIFY(std::abs(frame.width() - bounds.width()) < 1 || std::abs(frame.height() - bounds.height()) < 1);
    }

    void selectionSteps() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        const int haptics = ui::impactCount(ui::ImpactStyle::light);

        // The first choice renders with D1 at full strength.
        select(*editor, 3);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(3), Dust::D1, 1.0)));
        QCOMPARE(editor->photoImageView()->image().size(), QSize(160, 120));
        QCOMPARE(editor->intensitySlider()->value(), 100.0);
        QCOMPARE(ui::impactCount(ui::ImpactStyle::light), haptics + 1);

        // A second click on it opens the strength panel and renders nothing.
        const uint64_t renders = editor->previewRequests();
        select(*editor, 3);
        QVERIFY(editor->filterEditingInProgress());
        QVERIFY(editor->intensityPanelView()->isVisible());
        QCOMPARE(editor->intensityTitleLabel()->text(), foundation::localizedText("FiltersVC.intensityLabel", "") +
                                                            QLatin1Char(' ') +
                                                            QString::fromStdString(engine::displayName(filterAt(3))));
        QCOMPARE(editor->previewRequests(), renders);
        QCOMPARE(ui::impactCount(ui::ImpactStyle::light), haptics + 1);

        // 37 is kept for that look; another look starts at 100; back again, 37.
        editor->intensitySlider()->setValue(37.4);
        editor->intensityChanged();
        editor->intensityEditDone();
        QCOMPARE(editor->filtersIntensity().at(filterAt(3)), 37);
        select(*editor, 5);
        QCOMPARE(editor->intensitySlider()->value(), 100.0);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(5), Dust::D1, 1.0)));
        select(*editor, 3);
        QCOMPARE(editor->intensitySlider()->value(), 37.0);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(3), Dust::D1, 0.37)));
    }

    void everyCellOfTheStripShowsItsLook() {
        // A cell made in the margin beyond the strip's edge before the
        // thumbnails were ready scrolls into view as the keys step along.
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->filterManager()->filterThumbnails().size() == 33, kEditorWaitMs);
        ui::CollectionView& strip = *editor->filtersCollectionView();
        // The strip laid out before its thumbnails are made, as on a large photo.
        for (const engine::Look& look : editor->filtersAvailable()[0]) editor->filterManager()->forgetLook(look);
        strip.reloadData();
        editor->filterManager()->generateThumbnails(editor->sourceCIImage());
        QTRY_VERIFY_WITH_TIMEOUT(editor->filterManager()->filterThumbnails().size() == 33, kEditorWaitMs);
        auto showsItsLook = [&](ui::IndexPath path) {
            auto* cell = static_cast<FiltersCollectionViewCell*>(strip.cellForItem(path));
            if (!cell) return true;  // left the view meanwhile
            const engine::Look& look = editor->filtersAvailable()[0][size_t(path.item)];
            const bool applied = editor->activeFilterIndexPath() == path;
            return cell->filterLabel->text() == QString::fromStdString(engine::displayName(look)) &&
                   (applied || (!cell->filterExampleImage->image().isNull() && cell->filterExampleImage->isVisible() &&
                                ui::alpha(cell->filterExampleImage) == 1.0));
        };
        auto allShowTheirLooks = [&] {
            for (const ui::IndexPath& path : strip.indexPathsForVisibleItems())
                if (!showsItsLook(path)) return false;
            return true;
        };
        ui::setAnimationsEnabled(false);  // each step scrolls the strip at once
        for (int step = 0; step < 14; ++step) {
            editor->perform(EditorAction::nextLook);
            QTRY_VERIFY2(allShowTheirLooks(), qPrintable(QStringLiteral("after %1 steps").arg(step + 1)));
        }
    }

    void strengthPanel() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 0);
        QVERIFY(waitForPreview(*editor));
        const imaging::BitmapPtr before = editor->visibleFilteredImage()->bitmap();

        select(*editor, 0);
        editor->intensitySlider()->setValue(99.9);
        editor->intensityChanged();
        QCOMPARE(editor->intensityValueLabel()->text(), QStringLiteral("99"));
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(0), Dust::D1, 0.99)));
        // Within one whole value nothing new is rendered.
        const uint64_t renders = editor->previewRequests();
        editor->intensitySlider()->setValue(99.2);
        editor->intensityChanged();
        QCOMPARE(editor->previewRequests(), renders);

        // Cancel brings back the preview from before, even over a render still
        // running for the cancelled value, and the slider once the panel is gone.
        editor->intensitySlider()->setValue(20);
        editor->intensityChanged();
        editor->intencityEditCancel();
        QVERIFY(test::sameBytes(*editor->visibleFilteredImage()->bitmap(), *before));
        QTRY_VERIFY(!editor->intensityPanelView()->isVisible());
        QCOMPARE(editor->intensitySlider()->value(), 100.0);
        test::settle();  // the render for 20 has come back
        QVERIFY(test::sameBytes(*editor->visibleFilteredImage()->bitmap(), *before));
        QVERIFY(editor->filtersIntensity().empty());
        // The strength in use is the confirmed one: a dust change renders at 100.
        editor->stepDust(+1);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(0), Dust::D2, 1.0)));
    }

    void looksAroundTheAppliedOneArePrepared() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 10);
        QVERIFY(waitForPreview(*editor));
        // The neighbours are prepared by queued work. Waiting for the queue, which also covers
        // items queued by other items, lets the ready flags below be read once without retries.
        dispatch::waitForGlobalQueue();
        const auto& composer = *editor->previewComposer();
        QVERIFY(composer.lookReady(filterAt(10)));
        // Item 10 is applied, so the looks one step to either side, 9 and 11, must be ready, and
        // so must D2, the next dust after D1.
        QVERIFY(composer.lookReady(filterAt(9)));
        QVERIFY(composer.lookReady(filterAt(11)));
        QVERIFY(composer.photoReady());
        QVERIFY(composer.dustReady(Dust::D2));
        // Preparing ahead must stay within the composer's own memory limit.
        QVERIFY(composer.layerBytes() <= composer.budgetBytes());
        // A neighbour is now only a mix, with the pixels of the whole chain.
        select(*editor, 11);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(11), Dust::D1, 1.0)));
        editor->stepDust(+1);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(11), Dust::D2, 1.0)));
    }

    void dustWrapsAround_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("dust");
        QTest::newRow("six to the left come back to D1") << QList<int>{1, 1, 1, 1, 1, 1} << 1;
        QTest::newRow("one to the right is no dust") << QList<int>{-1} << 0;
        QTest::newRow("right from D0 is D5") << QList<int>{-1, -1} << 5;
        QTest::newRow("left from D5 is D0") << QList<int>{1, 1, 1, 1, 1} << 0;
    }
    void dustWrapsAround() {
        QFETCH(QList<int>, steps);
        QFETCH(int, dust);
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        editor->stepDust(+1);  // no look yet: nothing changes
        QCOMPARE(editor->activeDust(), 1);
        QCOMPARE(editor->previewRequests(), uint64_t(0));
        select(*editor, 2);
        for (int step : steps) editor->stepDust(step);
        QCOMPARE(editor->activeDust(), dust);
        // The dust now on is named over the photo.
        QCOMPARE(editor->copiedLabel()->text(), dust == 0 ? QStringLiteral("No dust") : QStringLiteral("Dust D%1").arg(dust));
        QTRY_VERIFY(ui::alpha(editor->copiedView()) > 0.3);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(2), Dust(dust), 1.0)));
    }

    void swipeOverThePhotoShowsTheNewDustAtOnce_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("pauseBeforeRelease");
        QTest::addColumn<int>("dust");
        QTest::newRow("drag to the left: next dust") << -160 << false << 2;
        QTest::newRow("drag to the right: previous dust") << 160 << false << 0;
        QTest::newRow("still a moment before letting go") << -160 << true << 2;
    }
    void swipeOverThePhotoShowsTheNewDustAtOnce() {
        QFETCH(int, dx);
        QFETCH(bool, pauseBeforeRelease);
        QFETCH(int, dust);
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 1);
        QVERIFY(waitForPreview(*editor));
        // The renders after the look's are held at a gate: what the release
        // asks for is seen on the worker while the main thread has not run
        // its event loop since the release (no timer, no animation between).
        struct Gate {
            std::mutex mutex;
            std::condition_variable changed;
            bool open = false;
            std::vector<Dust> asked;
        };
        auto gate = std::make_shared<Gate>();
        editor->setPreviewRendererForTesting([gate](const engine::Look&, Dust d, const imaging::Image&, double) {
            std::unique_lock lock(gate->mutex);
            gate->asked.push_back(d);
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            const uint8_t level = uint8_t(40 * int(d));
            return test::solid(160, 120, {level, level, level, 255});
        });
        const uint64_t before = editor->previewRequests();
        ui::ScrollView* view = editor->photoZoomScrollView();
        const QPoint centre = view->rect().center();
        QWindow* window = editor->window()->windowHandle();
        auto toWindow = [&](QPoint p) { return view->mapTo(editor->window(), p); };
        QTest::mousePress(window, Qt::LeftButton, {}, toWindow(centre));
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(window, toWindow(centre + QPoint(dx * i / 4, 0)), 5);
        if (pauseBeforeRelease) QTest::mouseMove(window, toWindow(centre + QPoint(dx, 0)), 20);
        QTest::mouseRelease(window, Qt::LeftButton, {}, toWindow(centre + QPoint(dx, 0)));
        // Decided at the release, and the preview asked for in the same turn.
        QCOMPARE(editor->activeDust(), dust);
        QCOMPARE(editor->previewRequests(), before + 1);
        {
            std::unique_lock lock(gate->mutex);
            QVERIFY(gate->changed.wait_for(lock, std::chrono::milliseconds(kEditorWaitMs), [&] { return !gate->asked.empty(); }));
            QCOMPARE(gate->asked, std::vector<Dust>{Dust(dust)});
            gate->open = true;
        }
        gate->changed.notify_all();
        // The first preview shown after the release is the new dust's, and it
        // is on the photo view as it arrives.
        QSignalSpy shown(editor, &FiltersViewController::previewShown);
        QVERIFY(shown.wait(kEditorWaitMs));
        QCOMPARE(shown.first().first().toULongLong(), before + 1);
        QCOMPARE(editor->photoImageView()->image().pixelColor(0, 0).red(), 40 * dust);
    }

    void holdShowsTheOriginal() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        QImage original = editor->photoImageView()->image();
        ui::ScrollView* view = editor->photoZoomScrollView();
        view->setFocus();
        auto* holdRecognizer = view->findChild<ui::LongPressGestureRecognizer*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(holdRecognizer);
        // Until the hold is recognised, which the screen answers at once.
        auto hold = [&] {
            QTest::keyPress(view, Qt::Key_Space);
            return QTest::qWaitFor([&] { return holdRecognizer->state() == ui::GestureState::began; }, kEditorWaitMs);
        };
        // Before any look there is nothing to compare with.
        QVERIFY(hold());
        QVERIFY(!editor->originalIsShown());
        QTest::keyRelease(view, Qt::Key_Space);

        select(*editor, 4);
        QVERIFY(waitForPreview(*editor));
        QVERIFY(hold());
        QVERIFY(editor->originalIsShown());
        QVERIFY(editor->originalLabelView()->isVisible());
        QCOMPARE(editor->originalLabel()->text(), QStringLiteral("ORIGINAL"));
        QCOMPARE(editor->photoImageView()->image(), original);
        // A preview that arrives during the hold waits for its end.
        editor->stepDust(+1);
        QVERIFY(waitForPreview(*editor));
        QCOMPARE(editor->photoImageView()->image(), original);
        QTest::keyRelease(view, Qt::Key_Space);
        QVERIFY(!editor->originalIsShown());
        QVERIFY(!editor->originalLabelView()->isVisible());
        QVERIFY(shows(*editor, expectedPreview(*editor, filterAt(4), Dust::D2, 1.0)));
        QCOMPARE(editor->photoImageView()->image().constBits(), ui::toQImage(*editor->visibleFilteredImage()).constBits());
    }

    void newestPreviewWins() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        // The first render waits until released; the others return at once.
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            std::atomic<int> calls{0};
            std::vector<double> intensities;
        };
        auto gate = std::make_shared<Gate>();
        editor->setPreviewRendererForTesting([gate](const engine::Look&, Dust, const imaging::Image&, double intensity) {
            std::unique_lock lock(gate->mutex);
            gate->intensities.push_back(intensity);
            if (gate->calls++ == 0) gate->opened.wait(lock, [&] { return gate->open; });
            const uint8_t level = uint8_t(std::lround(intensity * 100));
            return test::solid(160, 120, {level, level, level, 255});
        });
        select(*editor, 0);  // renders at 1.00, held at the gate
        select(*editor, 0);  // again: its strength panel
        QVERIFY(editor->filterEditingInProgress());
        editor->intensitySlider()->setValue(50);
        editor->intensityChanged();  // 0.50
        editor->intensitySlider()->setValue(40);
        editor->intensityChanged();  // 0.40, the newest
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        QVERIFY(waitForPreview(*editor));
        test::settle();  // any render still asked for has run and come back
        // The waiting 0.50 was never rendered; 0.40 is shown last.
        std::lock_guard lock(gate->mutex);
        QCOMPARE(gate->intensities, (std::vector<double>{1.0, 0.4}));
        QCOMPARE(editor->shownPreviewRequest(), uint64_t(3));
        QCOMPARE(int(editor->visibleFilteredImage()->bitmap()->pixel(0, 0)[0]), 40);
    }

    void exportSavesTheLookIntoTheLibrary() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        QVERIFY(!editor->saveFilteredPhotoButton()->isLoading());
        editor->saveFilteredImage();  // no look yet: nothing happens
        QVERIFY(!editor->savingInProgress());
        QVERIFY(!editor->saveFilteredPhotoButton()->isLoading());

        select(*editor, 6);
        select(*editor, 6);
        editor->intensitySlider()->setValue(60);
        editor->intensityChanged();
        editor->intensityEditDone();
        editor->stepDust(+1);  // D2
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        const int haptics = ui::impactCount(ui::ImpactStyle::light);
        editor->saveFilteredImage();
        QVERIFY(editor->savingInProgress());
        QVERIFY(editor->saveFilteredPhotoButton()->isLoading());
        editor->saveFilteredImage();  // a second click while it runs is ignored
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!editor->savingInProgress());
        QVERIFY(!editor->saveFilteredPhotoButton()->isLoading());
        QCOMPARE(ui::impactCount(ui::ImpactStyle::light), haptics + 1);
        QCOMPARE(foundation::UserDefaults::standard().integerForKey(QStringLiteral("ExportCount")), 1);
        QTRY_VERIFY(!editor->photoGalleryButton()->icon().isNull());
        // Where it went is said.
        QVERIFY2(editor->copiedLabel()->text().startsWith(QStringLiteral("Saved in ")) &&
                     editor->copiedLabel()->text().endsWith(QStringLiteral("/Brimlux")),
                 qPrintable(editor->copiedLabel()->text()));

        // One new photo, first in the library, with the chosen look's pixels.
        QVERIFY(sandbox.waitForPhotos(2));
        const photos::Asset saved = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        QVERIFY(saved.localIdentifier != sandbox.asset.localIdentifier);
        QCOMPARE(QString::fromStdString(saved.relativePath).section(QLatin1Char('/'), 0, 0), QStringLiteral("Brimlux"));
        auto decoded = imaging::decodeImageFile(sandbox.folder() + "/" + saved.relativePath);
        QVERIFY(decoded);
        QCOMPARE(decoded->bitmap->width(), 320);
        const imaging::Image source = imaging::Image::fromBitmap(imaging::decodeImageFile(sandbox.photoPath())->bitmap);
        // Saved as the engine renders the chain at full size, encoded as the command line encodes.
        const auto expectedFile = imaging::decodeImageData(
            *imaging::renderJpeg(editor->filterManager()->context(),
                                 editor->filterManager()->filterChain(filterAt(6), Dust::D2, source, true, 0.6), source.extent(),
                                 {}),
            "expected");
        QVERIFY(expectedFile);
        const int difference = test::maxDifference(*decoded->bitmap, *expectedFile->bitmap);
        QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
        const auto otherLook = editor->filterManager()->applyFilter(filterAt(20), Dust::D2, source, true, 0.6);
        QVERIFY(meanDifference(*decoded->bitmap, *otherLook) > 3);
        // The source's camera block came along with its capture time; the
        // library still shows the new photo first (above).
        QVERIFY(!decoded->metadata.exif.empty());
        QCOMPARE(decoded->metadata.captureTime.value_or(0), int64_t(1'600'000'000));
    }

    void exportWaitsForTheFullSizePhoto() {
        photos::SimulatedDownload download;
        download.steps = 4;
        download.stepDelay = std::chrono::milliseconds(150);
        download.previewsOnDevice = true;
        EditorSandbox sandbox({download});
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 1);
        QVERIFY(!editor->originalFullSizePhoto());
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        editor->saveFilteredImage();
        QVERIFY(editor->savingWaitsForOriginalImage());
        QVERIFY(editor->saveParameters().has_value());
        QVERIFY(editor->saveFilteredPhotoButton()->isLoading());
        editor->stepDust(-1);  // the dust of the moment the render starts is the one saved
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!editor->savingWaitsForOriginalImage());
        QVERIFY(!editor->saveParameters());
        QVERIFY(sandbox.waitForPhotos(2));
    }

    void exportFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the save is refused") << QStringLiteral("save");
        QTest::newRow("the full-size photo never arrives") << QStringLiteral("photo");
    }
    void exportFailures() {
        QFETCH(QString, fault);
        EditorSandbox sandbox;
        QVERIFY(sandbox.waitForPhotos(1));
        // A file where the folder of new photos would go refuses every save.
        if (fault == QLatin1String("save")) std::ofstream(sandbox.folder() + "/Brimlux") << "not a folder";
        // The photo vanishes between the grid and the editor's full-size request.
        FiltersViewController* editor = sandbox.openEditor({900, 700}, [&] {
            if (fault == QLatin1String("photo")) std::filesystem::remove(sandbox.photoPath());
        });
        QVERIFY(editor);
        select(*editor, 2);
        // Without animations a passing notice is gone at once: what stays is kept.
        ui::setAnimationsEnabled(false);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        editor->saveFilteredImage();
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!editor->savingInProgress());
        QVERIFY(!editor->saveFilteredPhotoButton()->isLoading());
        QVERIFY(!editor->lastExportError().isEmpty());
        // The reason is said, and stays until the next change.
        QCOMPARE(ui::alpha(editor->notSavedView()), 1.0);
        QCOMPARE(editor->notSavedLabel()->text(), QStringLiteral("Not saved: ") + editor->lastExportError());
        QCOMPARE(foundation::UserDefaults::standard().integerForKey(QStringLiteral("ExportCount")), 0);
        select(*editor, 3);
        QCOMPARE(ui::alpha(editor->notSavedView()), 0.0);
        ui::setAnimationsEnabled(true);
        // Another try is possible (and fails the same way, cleanly).
        editor->saveFilteredImage();
        QVERIFY(editor->savingInProgress());
        QVERIFY(finished.wait(kEditorWaitMs));
        QVERIFY(!editor->savingInProgress());
    }

    void exportRenderFailure() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 2);
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        // A full-size photo that no render can read.
        editor->exportFilteredPhoto(imaging::Picture(), imaging::Image(), filterAt(2), 100, 50);
        QVERIFY(editor->savingInProgress());
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!editor->savingInProgress());
        QCOMPARE(photos::SharedPhotoLibrary::shared().fetchAssets().size(), size_t(1));
    }

    void ratingPromptOnceAfterTheThirdExport() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        int asked = 0;
        setReviewAnswerForTesting([&] {
            ++asked;
            return true;
        });
        QList<QUrl> opened;
        ui::setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        select(*editor, 0);
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        for (int exportNumber = 1; exportNumber <= 4; ++exportNumber) {
            QSignalSpy finished(editor, &FiltersViewController::exportFinished);
            editor->saveFilteredImage();
            QVERIFY(finished.wait(kEditorWaitMs));
            QCOMPARE(asked, 0);  // never in the middle of the work
            QCOMPARE(foundation::UserDefaults::standard().integerForKey(QStringLiteral("ExportCount")),
                     std::min(exportNumber, 3));
        }
        QPointer<FiltersViewController> guard(editor);
        editor->openGallery();  // the editor closes: now it may ask, once
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(asked, 1);
        QCOMPARE(opened, QList<QUrl>{storePageUrl()});

        // The dialog's safe answer is the default and Escape's: Return never rates.
        setReviewAnswerForTesting({});
        QWidget parent;
        QMessageBox* box = makeReviewPrompt(&parent);
        QCOMPARE(box->defaultButton()->text(), foundation::localizedText("RatingPrompt.NotNow", ""));
        QCOMPARE(box->escapeButton(), static_cast<QAbstractButton*>(box->defaultButton()));
        delete box;
        QCOMPARE(storePageUrl().scheme(), QStringLiteral("appstream"));
    }

    void keyboard() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        QWidget* window = editor->window();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window, k, modifiers); };

        key(Qt::Key_Left);  // nothing applied yet: Left does nothing
        QVERIFY(!editor->activeFilterIndexPath());
        key(Qt::Key_Right);  // applies the first look
        QCOMPARE(editor->activeFilterIndexPath()->item, 0);
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Left);
        QCOMPARE(editor->activeFilterIndexPath()->item, 1);
        key(Qt::Key_Down);
        QCOMPARE(editor->activeDust(), 2);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QCOMPARE(editor->activeDust(), 0);

        key(Qt::Key_Return);  // the strength panel
        QVERIFY(editor->filterEditingInProgress());
        key(Qt::Key_Left, Qt::ShiftModifier);
        key(Qt::Key_Left);
        key(Qt::Key_Right);
        key(Qt::Key_Left);
        QCOMPARE(editor->intensityValueLabel()->text(), QStringLiteral("89"));
        key(Qt::Key_Return);  // Done
        QVERIFY(!editor->filterEditingInProgress());
        QCOMPARE(editor->filtersIntensity().at(filterAt(1)), 89);
        key(Qt::Key_Return);
        key(Qt::Key_Left);
        key(Qt::Key_Escape);  // Cancel, not leaving
        QVERIFY(!editor->filterEditingInProgress());
        QCOMPARE(editor->filtersIntensity().at(filterAt(1)), 89);
        QVERIFY(editor->isAppeared());

        ui::setPasteboardString(QString());
        key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ui::pasteboardString(), QStringLiteral("#brimlux"));

        ui::setAnimationsEnabled(false);
        const double fitted = editor->photoZoomScrollView()->zoomScale();
        key(Qt::Key_Plus);
        QTRY_VERIFY(editor->photoZoomScrollView()->zoomScale() > fitted * 1.4);
        key(Qt::Key_0);
        QTRY_COMPARE(editor->photoZoomScrollView()->zoomScale(), editor->photoZoomScrollView()->minimumZoomScale());

        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QSignalSpy finished(editor, &FiltersViewController::exportFinished);
        key(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(editor->savingInProgress());
        QVERIFY(finished.wait(kEditorWaitMs));

        QPointer<FiltersViewController> guard(editor);
        key(Qt::Key_Escape);  // back to the grid
        QTRY_VERIFY(!guard);
    }

    void leavingDuringAnExportStillSaves() {
        EditorSandbox sandbox;
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        select(*editor, 8);
        QTRY_VERIFY_WITH_TIMEOUT(editor->originalFullSizePhoto().has_value(), kEditorWaitMs);
        QPointer<FiltersViewController> guard(editor);
        editor->saveFilteredImage();
        editor->openGallery();
        QTRY_VERIFY(!guard);
        QVERIFY(sandbox.waitForPhotos(2));
    }
};

// Supplies main with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(FiltersViewControllerTest)
#include "FiltersViewControllerTest.moc"
