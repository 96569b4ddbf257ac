// SPDX-License-Identifier: MIT
// The photo browser against a sandbox library and the real library service.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>

#include "browser/PhotoPickerCollectionViewCell.h"
#include "browser/PhotoPickerViewController.h"
#include "editor/FiltersViewController.h"
#include "engine/LutManager.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/AnalyticsLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainQueueExecutor.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/WebPages.h"
#include "tests/browser/BrowserSandbox.h"
#include "tests/support/Settle.h"

using namespace brimlux;
using photos::AuthorizationStatus;
using test::BrowserSandbox;

// Runs the browser screen against the real library service on a temporary folder and checks what
// appears: the permission card, the grid with its live changes and thumbnails, mouse and keyboard,
// and the settings panel. A test puts files and a stored permission into a BrowserSandbox, shows
// the picker through showPicker or showPhoneGrid, and then polls, because folder reads, change
// notices and thumbnails come in through the event loop. The library service, URL handlers, bundle
// information and event reporter are shared by the whole process, so replacements made for one
// test are undone after it. Declaring the status as a metatype lets it serve as a test data
// column.
Q_DECLARE_METATYPE(photos::AuthorizationStatus)

namespace {

/// How long a wait for the library (a folder read in the background, a change
/// noticed by the watcher) may take on a loaded machine before the test gives up.
constexpr int kLibraryWaitMs = 30000;

/// A browser on screen at `size`, as the window shows it.
std::unique_ptr<PhotoPickerViewController> showPicker(QSize size, const QString& model = QStringLiteral("Linux PC")) {
    auto picker = std::make_unique<PhotoPickerViewController>(nullptr, model);
    // The size is set before the view loads and appears, so the first item size is already worked
    // out for the wanted width; gridOrderAndItemSizes reads it without waiting.
    picker->resize(size);
    picker->loadViewIfNeeded();
    picker->show();
    picker->viewWillAppear(false);
    return picker;
}

/// A phone-sized browser, `height` points tall, on `count` grey photos of the sandbox.
std::unique_ptr<PhotoPickerViewController> showPhoneGrid(const BrowserSandbox& sandbox, int count, int height) {
    // Dates rise by one second per photo and the grid sorts newest first, so the order is
    // reversed: of 30 photos, p29 is item 0 and p0 is item 29.
    for (int i = 0; i < count; ++i) sandbox.addPhoto("p" + std::to_string(i) + ".jpg", {90, 90, 90, 255}, 1'500'000'000 + i);
    return showPicker({375, height}, QStringLiteral("iPhone"));
}

// Reads the picker's current list unchecked. Wait for the item count first, since before the
// library is open there is no list to index.
QString assetIdentifierAt(const PhotoPickerViewController& picker, int item) {
    return QString::fromStdString((*picker.userPhotosAssets())[size_t(item)].localIdentifier);
}

QColor centreColour(PhotoPickerCollectionViewCell* cell) {
    const QImage& image = cell->photo->image();
    // Without an image the colour is invalid and its channels read 0, so a polling comparison
    // simply goes on until the thumbnail is there.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

class PhotoPickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    // The editor factory's lambda is the sole owner of the LutManager made here, so it lives as
    // long as the scene stays registered, and the editors built from it share it.
    void initTestCase() {
        test::prepareScreenTests(userFolders_);
        // Enter on a photo opens it.
        ui::Storyboard::registerScene(kFiltersScene,
                                      [lut = std::make_shared<engine::LutManager>()] { return new FiltersViewController(lut); });
    }
    void cleanup() {
        // The opener and the handler set by tests capture local variables by reference. Those are
        // gone once the test returns, so a later call through them would write to dead memory.
        // Clearing them here also covers tests that stop at a failed check.
        ui::resetUrlOpener();
        ui::unregisterApplicationUrlHandler(QStringLiteral("app-settings"));
        foundation::Bundle::setMainForTesting(std::nullopt);
    }

    void permissionFlow_data() {
        QTest::addColumn<AuthorizationStatus>("stored");
        QTest::addColumn<bool>("userAllows");
        QTest::addColumn<bool>("gridAfterAppearing");
        QTest::addColumn<bool>("gridAfterFirstTap");
        QTest::addColumn<int>("promptsAfterTwoTaps");
        QTest::addColumn<int>("settingsPagesAfterTwoTaps");
        // The card is the one question: no second dialog asks again.
        QTest::newRow("first launch, allowed") << AuthorizationStatus::notDetermined << true << false << true << 0 << 0;
        // The first tap refuses on the card and opens nothing; the second is on the allow button,
        // which can then only lead to the settings page. That makes one page.
        QTest::newRow("first launch, refused") << AuthorizationStatus::notDetermined << false << false << false << 0 << 1;
        // The system of asking is over before the screen appears, so both taps go to the allow
        // button and each opens the settings page: two pages.
        QTest::newRow("refused earlier") << AuthorizationStatus::denied << false << false << false << 0 << 2;
        // The grid is there from the start, so the branch with the taps is skipped altogether.
        QTest::newRow("granted earlier") << AuthorizationStatus::authorized << false << true << true << 0 << 0;
    }
    void permissionFlow() {
        QFETCH(AuthorizationStatus, stored);
        QFETCH(bool, userAllows);
        QFETCH(bool, gridAfterAppearing);
        QFETCH(bool, gridAfterFirstTap);
        QFETCH(int, promptsAfterTwoTaps);
        QFETCH(int, settingsPagesAfterTwoTaps);
        BrowserSandbox sandbox(stored);
        sandbox.addPhoto("a.jpg", {200, 40, 40, 255}, 1'600'000'000);
        int prompts = 0, settingsPages = 0;
        // Answers at once with the row's choice and counts the calls. Every row expects a count of
        // 0, so this prompt is here to notice a second question after the card.
        photos::SharedPhotoLibrary::shared().setAuthorizationPrompt([&](std::function<void(bool)> answer) {
            ++prompts;
            answer(userAllows);
        });
        // Stands in for the system's settings page: the URL scheme is caught inside the process
        // and only counted.
        ui::registerApplicationUrlHandler(QStringLiteral("app-settings"), [&](const QUrl&) { ++settingsPages; });

        auto picker = showPicker({800, 600});
        QCOMPARE(picker->photoPickerView()->isVisible(), gridAfterAppearing);
        QCOMPARE(picker->permissionRequestView()->isVisible(), !gridAfterAppearing);
        // "Determined" means that an answer exists, whichever it was; an earlier refusal counts
        // too.
        QCOMPARE(picker->photoLibraryPermissionDetermined(), stored != AuthorizationStatus::notDetermined);

        QCOMPARE(picker->refuseAccessButton()->isVisible(), stored == AuthorizationStatus::notDetermined);
        if (!gridAfterAppearing) {
            // True only for the first-launch refusal. In the row refused earlier the user does not
            // allow either, but there the refuse button is not shown, so the allow button gets the
            // click.
            const bool refuseOnTheCard = stored == AuthorizationStatus::notDetermined && !userAllows;
            QTest::mouseClick(refuseOnTheCard ? picker->refuseAccessButton() : picker->allowAccessButton(), Qt::LeftButton);
            if (gridAfterFirstTap) {
                // Shown without the screen appearing again.
                QTRY_VERIFY_WITH_TIMEOUT(picker->photoPickerView()->isVisible(), kLibraryWaitMs);
                QVERIFY(!picker->permissionRequestView()->isVisible());
                QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);
            } else {
                // After a refusal on the card this waits until the answer is recorded, since the
                // next tap acts on it. When access was refused earlier it holds at once.
                QTRY_VERIFY_WITH_TIMEOUT(picker->photoLibraryPermissionDetermined(), kLibraryWaitMs);
                QVERIFY(picker->permissionRequestView()->isVisible());
                QTest::mouseClick(picker->allowAccessButton(), Qt::LeftButton);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(settingsPages, settingsPagesAfterTwoTaps, kLibraryWaitMs);
        QCOMPARE(prompts, promptsAfterTwoTaps);
        if (gridAfterAppearing)
            QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);
    }

    void accessGrantedOnTheSettingsPageShowsTheGridAtTheNextAppearance() {
        BrowserSandbox sandbox(AuthorizationStatus::denied);
        sandbox.addPhoto("a.jpg", {200, 40, 40, 255}, 1'600'000'000);
        auto picker = showPicker({800, 600});
        QVERIFY(picker->permissionRequestView()->isVisible());
        // Changes the stored status behind the picker's back, as a settings page would. The picker
        // reads it again only when it appears, hence the call further down.
        photos::SharedPhotoLibrary::shared().setStoredAuthorization(AuthorizationStatus::authorized);
        QVERIFY(picker->permissionRequestView()->isVisible());  // not watched while on screen
        picker->viewWillAppear(false);
        QVERIFY(picker->photoPickerView()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);
    }

    // The expected side is (width - 4 x (columns + 1)) / columns, with 4-point gaps. For the phone
    // that is (375 - 20) / 4 = 88.75, and after resizing (667 - 20) / 4 = 161.75; for the desktop
    // (1100 - 36) / 8 = 133. The number of columns comes with the model and stays the same when
    // the width changes.
    void gridOrderAndItemSizes_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("itemSide");
        QTest::addColumn<int>("resizedWidth");
        QTest::addColumn<double>("resizedSide");
        QTest::newRow("phone") << "iPhone" << 375 << 4 << 88.75 << 667 << 161.75;
        QTest::newRow("tablet") << "iPad" << 768 << 8 << 91.5 << 1024 << 123.5;
        QTest::newRow("desktop") << "Linux PC" << 1100 << 8 << 133.0 << 500 << 58.0;
    }
    void gridOrderAndItemSizes() {
        QFETCH(QString, model);
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, itemSide);
        QFETCH(int, resizedWidth);
        QFETCH(double, resizedSide);
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        const int64_t day = 86'400;
        // Files named against their dates, so name order is not date order.
        for (int i = 0; i < 10; ++i)
            sandbox.addPhoto("p" + std::to_string(i) + ".jpg", {uint8_t(20 * i), 90, 160, 255},
                             1'500'000'000 + ((i * 7) % 10) * day);
        auto picker = showPicker({width, 700}, model);
        // Despite its name this is the number of items per row, not the number of photos; the
        // collection view's numberOfItems further down is the latter.
        QCOMPARE(picker->numberOfItems(), double(columns));
        QCOMPARE(*picker->itemSize(), itemSide);
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 10, kLibraryWaitMs);

        for (size_t i = 1; i < picker->userPhotosAssets()->size(); ++i)
            QVERIFY((*picker->userPhotosAssets())[i - 1].creationDate >= (*picker->userPhotosAssets())[i].creationDate);
        // Each row holds exactly `columns` items with 4-point gaps at both sides and between.
        auto& grid = *picker->photoPickerCollectionView();
        for (int item = 0; item < 10; ++item) {
            const QRectF frame = grid.frameForItem(item);
            QCOMPARE(frame.width(), itemSide);
            // Item 5 on the phone is the second in its row: 5 % 4 = 1, so its left edge lies at 4
            // + 1 x 92.75 = 96.75.
            QCOMPARE(frame.left(), 4 + (item % columns) * (itemSide + 4));
        }
        // These are QRectF values, whose bottom is exactly top plus height, so the gap between
        // rows comes out as 4 without a correction.
        QCOMPARE(grid.frameForItem(columns).top(), grid.frameForItem(0).bottom() + 4);

        picker->resize(resizedWidth, 700);
        QTRY_COMPARE_WITH_TIMEOUT(*picker->itemSize(), resizedSide, kLibraryWaitMs);
        QCOMPARE(grid.layout().itemSize, QSizeF(resizedSide, resizedSide));
        // The last item of a row ends 4 points before the edge, which shows that the new side
        // fills the width: on the phone 4 + 4 x 161.75 + 3 x 4 = 663 = 667 - 4.
        QCOMPARE(grid.frameForItem(columns - 1).right(), resizedWidth - 4.0);
        QCOMPARE(grid.frameForItem(columns).left(), 4.0);
    }

    // A square still waiting for its photo is drawn as a place for one, so a
    // slow library shows its grid at once instead of nothing.
    void aSquareWaitingForItsPhotoShowsAPlaceholder() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPicker({800, 600});
        // A cell made outside the grid's own supply, so no photo is ever set on it. Being declared
        // after the picker it is destroyed first and takes itself out of the viewport, which
        // therefore does not delete it a second time.
        PhotoPickerCollectionViewCell cell(picker->photoPickerCollectionView()->viewport());
        cell.setGeometry(0, 0, 120, 120);
        cell.show();
        const QColor middle = cell.grab().toImage().pixelColor(60, 60);
        const QImage empty = picker->photoPickerCollectionView()->grab().toImage();  // no photos: all background
        // Two pixels in from the lower right corner, where an empty grid shows plain background.
        const QColor grid = empty.pixelColor(empty.width() - 2, empty.height() - 2);
        // Compares brightness and not exact colours, so the theme may change. The square must
        // differ from the background by at least 12 of 255 grey levels to be noticeable.
        QVERIFY2(std::abs(qGray(middle.rgb()) - qGray(grid.rgb())) >= 12,
                 qPrintable(middle.name() + QStringLiteral(" on ") + grid.name()));
    }

    void thumbnailsAreAskedAtTwiceTheItemSide() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        // Twice as wide as high, so aspect fit is limited by the width, and a cropped thumbnail
        // would show in the ratio checked below.
        sandbox.addPhoto("wide.jpg", {30, 160, 90, 255}, 1'600'000'000, 800, 400);
        auto picker = showPicker({375, 600}, QStringLiteral("iPhone"));
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, 0}), kLibraryWaitMs);
        auto* cell = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem({0, 0}));
        // A quick 1/8 decode (100 pixels wide) may stand in first; the final
        // picture follows it. Aspect fit into 2 x 88.75 = 178 pixels whatever
        // the screen's scale; the default (fast) resizing may hand over a
        // decode somewhat larger, never smaller.
        QTRY_VERIFY_WITH_TIMEOUT(cell->photo->image().width() >= 177, kLibraryWaitMs);
        const QImage& image = cell->photo->image();
        // Twice the side of 88.75 is 177.5, so 177 and 178 are both fair roundings. The upper
        // limit of 356 accepts a somewhat larger decode but not one of double the size, which
        // would waste memory on each cell.
        QVERIFY2(image.width() >= 177 && image.width() < 2 * 178, qPrintable(QString::number(image.width())));
        QCOMPARE(image.width(), 2 * image.height());
        QVERIFY(cell->photo->accessibilityIgnoresInvertColors());
    }

    void aPhotoThatCannotBeOpenedShowsSoWithItsNameAndCountsAsShown() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        sandbox.addPhoto("whole.jpg", {30, 160, 90, 255}, 1'600'000'000);
        // Dated 100 seconds after the whole photo, so the damaged one is item 0 and the whole one
        // item 1.
        sandbox.addCutShortPhoto("interrupted copy.jpg", 1'600'000'100);
        auto picker = showPicker({800, 600});
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 2, kLibraryWaitMs);
        // The start-up benchmark and the screenshot tour wait for this; a damaged photo must not hold it back.
        QTRY_VERIFY_WITH_TIMEOUT(picker->visibleThumbnailsShown(), kLibraryWaitMs);
        auto* damaged = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem({0, 0}));
        auto* whole = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem({0, 1}));
        QCOMPARE(damaged->representedAssetIdentifier(), photos::localIdentifierForPath("interrupted copy.jpg"));
        QVERIFY(damaged->isUnreadable());
        QVERIFY(damaged->unreadableLabel->isVisible());
        QCOMPARE(
            damaged->unreadableLabel->text(),
            QStringLiteral("\u26A0\n") +
                foundation::localizedText("PhotoPickerVC.UnreadablePhotoCell", "").arg(QStringLiteral("interrupted copy.jpg")));
        QVERIFY(!whole->isUnreadable());
        // No wait is needed here: visibleThumbnailsShown was true above, which requires the
        // readable photo's picture to be in place.
        QVERIFY(!whole->photo->image().isNull());

        // Handed out again for a photo that opens, the cell shows it as any other.
        damaged->prepareForReuse();
        QVERIFY(!damaged->isUnreadable());
    }

    void anIndexThatCannotBeSavedIsToldOnceAndTheGridStillFills() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        sandbox.addPhoto("a.jpg", {30, 160, 90, 255}, 1'600'000'000);
        // A file where the folder of indexes should be: unwritable even for root, who runs the tests.
        std::ofstream(sandbox.folder() + "/../data") << "not a folder";
        auto picker = showPicker({800, 600});
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);
        // Searched for on every call because the label may be created only with the first message,
        // which is why the first wait also checks for null.
        auto message = [&] { return picker->findChild<QLabel*>(QStringLiteral("briefMessage")); };
        QTRY_VERIFY_WITH_TIMEOUT(message() && message()->isVisible(), kLibraryWaitMs);
        QCOMPARE(message()->text(), foundation::localizedText("PhotoPickerVC.IndexNotKept", ""));
        // Taken off the screen so that a visible label after the second photo could only be a
        // repeated message.
        message()->hide();
        // Later changes of the same library do not repeat it.
        sandbox.addPhoto("b.jpg", {30, 160, 90, 255}, 1'600'000'100);
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 2, kLibraryWaitMs);
        QVERIFY(!message()->isVisible());
    }

    void emptyLibraryGivesAnEmptyGrid() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        // The folder is not empty, but nothing in it is a photo. The temporary stream closes at
        // the end of the statement, so the file is complete before the picker reads the folder.
        std::ofstream(sandbox.path("clip.mp4")) << "not a photo";
        auto picker = showPicker({800, 600});
        // Reading the folder: a spinner, not yet the empty-library note.
        auto* opening = picker->findChild<ui::ActivityIndicator*>(QStringLiteral("libraryOpeningIndicator"));
        // This and the next check must stay ahead of the first wait: once events run, the folder
        // read can finish, the spinner stops and the note appears.
        QVERIFY(opening->isAnimating());
        QVERIFY(!picker->findChild<QLabel*>(QStringLiteral("emptyLibraryLabel"))->isVisible());
        // The item count is 0 before as well as after the folder has been read, so the open
        // library is what to wait for; the count alone would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(photos::SharedPhotoLibrary::shared().library(), kLibraryWaitMs);
        QCOMPARE(picker->photoPickerCollectionView()->numberOfItems(), 0);
        QVERIFY(picker->photoPickerCollectionView()->indexPathsForVisibleItems().empty());
        QTRY_VERIFY_WITH_TIMEOUT(picker->findChild<QLabel*>(QStringLiteral("emptyLibraryLabel"))->isVisible(), kLibraryWaitMs);
        QVERIFY(!opening->isAnimating());
    }

    void anUnreadableLibraryFolderIsNamed() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        std::filesystem::remove_all(sandbox.folder());  // gone since it was chosen
        auto picker = showPicker({800, 600});
        // The same label serves an empty library and a folder that cannot be read, so its text is
        // checked for the path to tell the two apart.
        auto* note = picker->findChild<QLabel*>(QStringLiteral("emptyLibraryLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), kLibraryWaitMs);
        QVERIFY2(note->text().contains(QString::fromStdString(sandbox.folder())), qPrintable(note->text()));
        QCOMPARE(picker->photoPickerCollectionView()->numberOfItems(), 0);
    }

    void beforeAccessTheGridHasNoItems() {
        BrowserSandbox sandbox;
        sandbox.addPhoto("a.jpg", {200, 40, 40, 255}, 1'600'000'000);
        auto picker = showPicker({800, 600});
        // Asks the data source method directly, since the grid may call it before any library is
        // open. It has to answer 0 then, although the folder does hold a photo.
        QCOMPARE(picker->numberOfItemsInSection(*picker->photoPickerCollectionView(), 0), 0);
    }

    void liveChangesReachTheGridAsBatchUpdates() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        sandbox.addPhoto("old.jpg", {200, 40, 40, 255}, 1'500'000'000);
        sandbox.addPhoto("older.jpg", {40, 200, 40, 255}, 1'400'000'000);
        sandbox.addPhoto("oldest.jpg", {40, 40, 200, 255}, 1'300'000'000);
        auto picker = showPicker({800, 600});
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 3, kLibraryWaitMs);
        // Both spies start after the first fill, so the initial load does not count and any reload
        // they see comes from the changes below.
        QSignalSpy batches(&grid, &ui::CollectionView::didPerformBatchUpdates);
        QSignalSpy reloads(&grid, &ui::CollectionView::didReloadData);
        const QString oldFirst = assetIdentifierAt(*picker, 0);

        // A photo taken now arrives as item 0; the others shift by one.
        sandbox.addPhoto("new.jpg", {250, 250, 250, 255}, 1'700'000'000);
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 4, kLibraryWaitMs);
        QCOMPARE(assetIdentifierAt(*picker, 1), oldFirst);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, 0}), kLibraryWaitMs);
        auto* newest = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem({0, 0}));
        // The cell is there before its thumbnail, so the colour is polled. The old first photo has
        // a red of 200, so 250 can only be the new one.
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(newest).red(), 250, kLibraryWaitMs);

        // Deleted elsewhere: gone.
        std::filesystem::remove(sandbox.path("older.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 3, kLibraryWaitMs);

        // Renamed: the old name goes, the new one comes, in date order.
        std::filesystem::rename(sandbox.path("oldest.jpg"), sandbox.path("renamed.jpg"));
        // Before and after the rename there are three photos, so the count cannot tell when it has
        // arrived; the new name can.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(picker->userPhotosAssets()->begin(), picker->userPhotosAssets()->end(),
                                             [](const photos::Asset& asset) { return asset.relativePath == "renamed.jpg"; }),
                                 kLibraryWaitMs);
        QCOMPARE(grid.numberOfItems(), 3);
        // A rename leaves the file's date alone, so the photo is still the oldest and stays last.
        QCOMPARE(QString::fromStdString(picker->userPhotosAssets()->back().relativePath), QStringLiteral("renamed.jpg"));

        // One batch each at least for the arrival, the deletion and the rename. More are allowed,
        // since the old name's going and the new one's coming may be noticed separately.
        QVERIFY(batches.count() >= 3);
        QCOMPARE(reloads.count(), 0);
        // Batch updates change the list step by step. Comparing it with a fresh fetch from the
        // service shows that the steps did not drift from the real order.
        for (int item = 0; item < 3; ++item)
            QCOMPARE(QString::fromStdString((*picker->userPhotosAssets())[size_t(item)].localIdentifier),
                     QString::fromStdString(photos::SharedPhotoLibrary::shared().fetchAssets()[size_t(item)].localIdentifier));
        // Every cell shows its own photo, in place: new (white), old (red), renamed (blue).
        const int reds[] = {250, 200, 40};
        for (int item = 0; item < 3; ++item) {
            QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, item}), kLibraryWaitMs);
            auto* cell = static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem({0, item}));
            QTRY_COMPARE_WITH_TIMEOUT(centreColour(cell).red(), reds[item], kLibraryWaitMs);
            // Polled because cells glide to their new places after a batch. The frame is in
            // content coordinates and the cell's geometry in the viewport's, hence the shift by
            // the offset.
            QTRY_COMPARE_WITH_TIMEOUT(cell->geometry(), grid.frameForItem(item).translated(-grid.contentOffset()).toRect(),
                                      kLibraryWaitMs);
        }
    }

    void withdrawnAccessClosesTheLibraryAndAsksAgain() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        sandbox.addPhoto("a.jpg", {200, 40, 40, 255}, 1'600'000'000);
        auto picker = showPicker({800, 600});
        auto& library = photos::SharedPhotoLibrary::shared();
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);

        library.setStoredAuthorization(AuthorizationStatus::denied);  // the Settings page
        // Checked without a wait: withdrawing access closes the library within the call, before
        // the picker has reacted to anything.
        QVERIFY(!library.library());
        picker->viewWillAppear(false);  // back from the Settings page
        QVERIFY(picker->permissionRequestView()->isVisible());
        QVERIFY(!picker->photoPickerView()->isVisible());
        // The grid is emptied too and not merely hidden, so no photo remains in it while access is
        // refused.
        QCOMPARE(picker->photoPickerCollectionView()->numberOfItems(), 0);

        library.setStoredAuthorization(AuthorizationStatus::authorized);
        picker->viewWillAppear(false);
        QVERIFY(picker->photoPickerView()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(picker->photoPickerCollectionView()->numberOfItems(), 1, kLibraryWaitMs);
    }

    void cellsFollowTheirItemsWhenScrolledDuringAGlide() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPhoneGrid(sandbox, 60, 400);
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 60, kLibraryWaitMs);
        // Created before the photo is added, so the signal cannot slip by between the two.
        QSignalSpy batches(&grid, &ui::CollectionView::didPerformBatchUpdates);
        sandbox.addPhoto("new.jpg", {250, 250, 250, 255}, 1'700'000'000);
        QVERIFY(batches.wait(kLibraryWaitMs));
        // A cell counts as gliding while it has a property animation as its direct child, so this
        // relies on the animation being removed when it ends; one left behind would keep the wait
        // below from finishing.
        auto gliding = [&] {
            for (const auto& path : grid.indexPathsForVisibleItems())
                if (grid.cellForItem(path)->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) return true;
            return false;
        };
        QVERIFY(gliding());
        // Less than one row of 92.75 points, so most cells stay on screen in mid-glide. A glide
        // that still aimed at the old offset would end 60 points off, which the loop below would
        // show.
        grid.setContentOffset({0, 60}, false);  // while the cells glide one place on
        QTRY_VERIFY_WITH_TIMEOUT(!gliding(), kLibraryWaitMs);
        for (const auto& path : grid.indexPathsForVisibleItems())
            QCOMPARE(grid.cellForItem(path)->geometry(), grid.frameForItem(path.item).translated(-grid.contentOffset()).toRect());
    }

    void aPressedCellIsNotLeftDimmedWhenTheGridChanges() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPhoneGrid(sandbox, 80, 400);
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 80, kLibraryWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, 1}), kLibraryWaitMs);
        // A content position used as a viewport position, which is right only because the grid has
        // not been scrolled yet.
        const QPoint centre = grid.frameForItem(1).center().toPoint();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(ui::alpha(grid.cellForItem({0, 1})), 0.5);
        picker->viewWillAppear(false);  // a fresh fetch reloads the grid under the finger
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(!picker->selectedAsset());  // the press lost its item: no choice
        // To the bottom and back, so that cells, the pressed one among them, are handed out again.
        // A dimmed cell waiting in reserve would come into view on one of the two ways.
        grid.setContentOffset({0, 1e9}, false);
        for (const auto& path : grid.indexPathsForVisibleItems()) QCOMPARE(ui::alpha(grid.cellForItem(path)), 1.0);
        grid.setContentOffset({0, 0}, false);
        for (const auto& path : grid.indexPathsForVisibleItems()) QCOMPARE(ui::alpha(grid.cellForItem(path)), 1.0);
    }

    void aChangeBeforeTheViewLoadsIsIgnored() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        // Neither loaded nor shown, so there is no grid yet to update. The change notice has to
        // return without fetching a list.
        PhotoPickerViewController picker(nullptr, QStringLiteral("Linux PC"));
        picker.photoLibraryDidChange(photos::LibraryChange({}, {}));
        QVERIFY(!picker.userPhotosAssets());
    }

    void aReusedCellNeverShowsTheThumbnailOfItsFormerPhoto() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        // Red photos on top, blue ones at the bottom of a long grid.
        for (int i = 0; i < 120; ++i) {
            // Later files have later dates, so the red half, 60 to 119, fills the top of the grid
            // and the blue half the bottom.
            const bool top = i >= 60;
            sandbox.addPhoto("p" + std::to_string(i) + ".jpg", top ? test::Rgba{230, 20, 20, 255} : test::Rgba{20, 20, 230, 255},
                             1'500'000'000 + i * 60, 320, 240);
        }
        auto picker = showPicker({375, 300}, QStringLiteral("iPhone"));
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 120, kLibraryWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, 0}), kLibraryWaitMs);
        // Remembers the cell objects themselves, because the question is what the very same
        // objects show once they stand for other photos.
        std::vector<PhotoPickerCollectionViewCell*> topCells;
        for (const auto& path : grid.indexPathsForVisibleItems())
            topCells.push_back(static_cast<PhotoPickerCollectionViewCell*>(grid.cellForItem(path)));
        // Before the red thumbnails arrive, the cells are handed out for the blue photos.
        grid.setContentOffset({0, 1e9}, false);
        // Cells that were not handed out again are invisible and count as done; without that
        // exception the wait could hang on a cell that gets no new picture.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(topCells.begin(), topCells.end(),
                        [](auto* cell) { return cell->isVisible() ? !cell->photo->image().isNull() : true; }),
            kLibraryWaitMs);
        test::settle();  // every thumbnail asked for, red ones too, has come back
        int reusedCells = 0;
        for (auto* cell : topCells) {
            if (!cell->isVisible()) continue;
            ++reusedCells;
            // The red photos have a blue channel of 20 and the blue ones 230, so 150 separates
            // them clearly even after compression.
            QCOMPARE(centreColour(cell).blue() > 150, true);
        }
        // Makes sure that the loop has checked something. If no cell had been reused, it would
        // otherwise pass without a single comparison.
        QVERIFY(reusedCells > 0);
    }

    void highlightAndTitleTap() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPhoneGrid(sandbox, 80, 400);
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 80, kLibraryWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellForItem({0, 1}), kLibraryWaitMs);

        const QPoint centre = grid.frameForItem(1).center().toPoint();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(ui::alpha(grid.cellForItem({0, 1})), 0.5);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre);
        // The release takes the dimming back within the same event, so no wait is needed.
        QCOMPARE(ui::alpha(grid.cellForItem({0, 1})), 1.0);

        // A mouse wheel scrolls the grid (its scroll bar floats over the items).
        QWheelEvent wheel(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered directly, so the offset has changed by the time the call returns. A turn of
        // -360 is three usual notches of 120, towards the later rows.
        QApplication::sendEvent(grid.viewport(), &wheel);
        QVERIFY(grid.contentOffset().y() > 0);
        QTest::mouseClick(picker->findChild<QLabel*>(QStringLiteral("selectPhotoTitleLabel")), Qt::LeftButton);
        // The way back to the top may be animated, so the offset is polled until it is exactly 0.
        QTRY_COMPARE_WITH_TIMEOUT(grid.contentOffset().y(), 0.0, kLibraryWaitMs);
    }

    void arrowKeysMoveThroughTheGridAndEnterChooses() {
        BrowserSandbox sandbox(AuthorizationStatus::authorized);
        auto picker = showPhoneGrid(sandbox, 30, 300);
        auto& grid = *picker->photoPickerCollectionView();
        QTRY_COMPARE_WITH_TIMEOUT(grid.numberOfItems(), 30, kLibraryWaitMs);
        struct Step {
            Qt::Key key;
            int focused;
        };
        // Four columns and 30 items. With nothing focused, the first arrow only puts the focus on
        // item 0. Right gives 1, Down adds a row for 5, Left gives 4, End goes to 29, Down has no
        // row left and stays there, and Home returns to 0.
        for (const Step& step : {Step{Qt::Key_Right, 0}, Step{Qt::Key_Right, 1}, Step{Qt::Key_Down, 5}, Step{Qt::Key_Left, 4},
                                 Step{Qt::Key_End, 29}, Step{Qt::Key_Down, 29}, Step{Qt::Key_Home, 0}}) {
            QTest::keyClick(&grid, step.key);
            QCOMPARE(grid.focusedItem(), step.focused);
        }
        QTest::keyClick(&grid, Qt::Key_End);
        // Item 29 is in the eighth row, which ends near 742 points, far below a view 300 points
        // high.
        QVERIFY(grid.contentOffset().y() > 0);  // the focused item is scrolled into view
        QTest::keyClick(&grid, Qt::Key_Return);
        QVERIFY(picker->selectedAsset());
        QCOMPARE(QString::fromStdString(picker->selectedAsset()->localIdentifier), assetIdentifierAt(*picker, 29));
    }

    void settingsPanelShowsAndClosesOnlyOnTheDimmedArea() {
        BrowserSandbox sandbox;
        auto picker = showPicker({800, 600});
        QWidget* overlay = picker->settingsView();
        QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("settingsCard"));
        QCOMPARE(card->property("tag").toInt(), 1);
        QCOMPARE(ui::alpha(overlay), 0.0);

        picker->showSettingsView();
        // Read right after the call: opacity already reports its final value, while the card
        // starts at 1.1 and shrinks to its natural size, which is why only the scale is polled.
        QCOMPARE(ui::alpha(overlay), 1.0);
        QCOMPARE(ui::scale(card), 1.1);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(ui::scale(card) - 1.0) < 1e-3, kLibraryWaitMs);

        // Inside the card, even its empty margin: stays.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, card->geometry().topLeft() + QPoint(3, 3));
        // The first click goes to the overlay at a point within the card, this one to the card
        // itself. Neither route may count as a tap on the dimmed area.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 4));
        // A tap is decided as the button comes up, and closing begins then.
        QVERIFY(picker->isSettingsViewShown());
        QCOMPARE(ui::alpha(overlay), 1.0);

        // The dimmed area: closes, the card left scaled up for the next show.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(ui::alpha(overlay), 0.0, kLibraryWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ui::scale(card), 1.1, kLibraryWaitMs);

        picker->showSettingsView();
        // Sent to the picker and not to the overlay, so Escape has to work wherever the panel's
        // own focus is.
        QTest::keyClick(picker.get(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(ui::alpha(overlay), 0.0, kLibraryWaitMs);
        // Faded out, it is out of the keyboard's way too: no Tab reaches its buttons.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), kLibraryWaitMs);
        // A widget is not visible while its parent is hidden, so one button stands for the
        // controls inside the overlay.
        QVERIFY(!picker->findChild<QPushButton*>(QStringLiteral("hashtagButton"))->isVisible());
    }

    void descriptionCarriesTheVersion_data() {
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<QString>("version");
        QTest::newRow("build version") << true << "2.4.1";
        // An empty version and missing information must look the same: the description followed by
        // " V." and nothing after it.
        QTest::newRow("empty version") << true << "";
        QTest::newRow("no information") << false << "";
    }
    void descriptionCarriesTheVersion() {
        QFETCH(bool, withInfo);
        QFETCH(QString, version);
        BrowserSandbox sandbox;
        // The substitute has to be in place before the picker is shown, since the label's text is
        // read afterwards without a wait.
        if (withInfo)
            foundation::Bundle::setMainForTesting(
                foundation::Bundle(foundation::Bundle::InfoDictionary{{"CFBundleShortVersionString", version}}));
        else
            foundation::Bundle::setMainForTesting(foundation::Bundle(std::nullopt));
        auto picker = showPicker({800, 600});
        const QString description = foundation::localizedText("PhotoPickerVC.Settings.AppDescription", "Settings View");
        QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("appDescription"))->text(), description + " V." + version);
    }

    void hashtagAndFeedbackOpenTheirPages() {
        BrowserSandbox sandbox;
        QTemporaryDir logs;
        auto& events = foundation::EventReporter::shared();
        // Set before the session starts, so that its events go to the temporary file from the
        // first one on.
        events.setLogFilePathForTesting(logs.filePath("events.jsonl"));
        events.startSession(QStringLiteral("TESTKEY0000000000000"), {});
        std::vector<QUrl> opened;
        // Records the address and reports success, so no web browser is started and the order of
        // the pages can be checked.
        ui::setUrlOpener([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        auto picker = showPicker({800, 600});
        picker->showSettingsView();

        for (int tap = 0; tap < 2; ++tap)
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("hashtagButton")), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("feedbackButton")), Qt::LeftButton);

        // Checked first because the lines below index the list: entries 0 and 1 come from the two
        // hashtag clicks and entry 2 from the feedback button.
        QCOMPARE(int(opened.size()), 3);
        QCOMPARE(opened[0], QUrl(QStringLiteral("https://www.instagram.com/explore/tags/brimlux/")));
        QCOMPARE(opened[0].scheme(), QStringLiteral("https"));
        QCOMPARE(opened[2],
                 QUrl(foundation::localizedText("FiltersVC.Feedback.URL", "Filters View Controller Feedback Form, URL")));
        QCOMPARE(opened[2].scheme(), QStringLiteral("https"));

        QFile log(logs.filePath("events.jsonl"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // The quotation marks belong to the search, so a longer event name that merely contains
        // this one does not count. Two clicks must give two entries.
        QCOMPARE(text.count(QStringLiteral("\"SettingsVC.HashBrimlux.Tapped\"")), 2);
        // The reporter outlives this test while its temporary folder does not, so the log goes
        // back to the usual path.
        events.setLogFilePathForTesting(foundation::defaultAnalyticsLogPath());
    }
};

QTEST_MAIN(PhotoPickerTest)
#include "PhotoPickerTest.moc"
