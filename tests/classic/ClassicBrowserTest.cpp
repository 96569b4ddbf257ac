// SPDX-License-Identifier: MIT
// The classic start screen and browser: the 30 looks in their order, every
// look rendered from the picked photo itself, and what the start screen does
// with a cancel and a file that is not a photo.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "classic/ClassicScenes.h"
#include "classic/OmbrevoViewController.h"
#include "classic/ViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Storyboard.h"

using namespace brimlux;
using namespace brimlux::classic;

namespace {

/// What the stand-in recipes were handed, in order.
std::vector<imaging::NodePtr> gRecipeInputs;

/// A look that shows which photo it started from: each pixel's red byte
/// halved, so a look applied to its own result would quarter it.
RecipeResult halveRed(const imaging::Image& image, const imaging::Context& context) {
    gRecipeInputs.push_back(image.node());
    imaging::BitmapPtr rendered = context.createBitmap(image, image.extent());
    auto bitmap = std::make_shared<imaging::Bitmap>(*rendered);
    for (int y = 0; y < bitmap->height(); ++y)
        for (int x = 0; x < bitmap->width(); ++x) bitmap->pixel(x, y)[0] /= 2;
    return imaging::BitmapPtr(bitmap);
}
RecipeResult failing(const imaging::Image& image, const imaging::Context&) {
    gRecipeInputs.push_back(image.node());
    return RecipeResult::failure("dust-g: not in the assets");
}
FilterRecipe standInRecipe(FilterTypeO filter) { return filter == FilterTypeO::filter11 ? &failing : &halveRed; }

/// 30 × 20 stored pixels of one colour, shown turned a quarter (portrait).
imaging::Picture portraitPhoto() {
    auto bitmap = std::make_shared<imaging::Bitmap>(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            uint8_t* p = bitmap->pixel(x, y);
            p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
        }
    return imaging::Picture(bitmap, 2.0, imaging::Orientation::right);
}

/// The red byte of the shown image's centre.
int shownRed(const OmbrevoViewController& browser) {
    const QImage image = browser.filteredImage->image().convertToFormat(QImage::Format_RGBA8888);
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

/// A browser handed the portrait photo the way the start screen hands it.
std::unique_ptr<OmbrevoViewController> browserWithPhoto() {
    ViewController start;
    start.selectedImage = portraitPhoto();
    auto browser = std::make_unique<OmbrevoViewController>();
    start.prepareForSegue(*browser);
    browser->recipeFor = &standInRecipe;
    browser->resize(800, 600);
    browser->loadViewIfNeeded();
    return browser;
}

/// Runs the event loop until `done` holds (a presentation's end, a deferred deletion).
template <class Condition>
void settle(Condition done) {
    while (!done()) QTest::qWait(10);
}

/// A photo file the start screen accepts, at `path`.
bool writePhoto(const QString& path) {
    const imaging::Picture photo = portraitPhoto();
    auto bytes =
        imaging::encodeJpeg(*photo.bitmap(), {.quality = 95, .metadata = nullptr, .orientation = imaging::Orientation::right});
    QFile file(path);
    return bytes && file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())) == qsizetype(bytes->size());
}

}  // namespace

class ClassicBrowserTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        // A home and settings of the test's own: the picker remembers its folder there.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("BRIMLUX_SETTINGS", (home_.path() + QStringLiteral("/brimlux.conf")).toUtf8());
    }
    void init() { gRecipeInputs.clear(); }
    void escapeInTheBrowserLeavesTheClassicScreens();
    void closeButtonClosesOnItsRelease();
    void pickerStartsInTheLastFolderUsed_data();
    void pickerStartsInTheLastFolderUsed();
    void thirtyLooksInTheirOrder();
    void everySelectionStartsFromThePhoto();
    void resultsShowTheWayUpThePhotoDoes();
    void theRealLooksNeverBuildOnEachOther();
    void aLookThatFailsLeavesThePhotoAndSaysWhy();
    void pickingAFileThatIsNoPhotoIsRefused();
    void pickingAPhotoOpensTheBrowserAndCancellingLeaves();
};

void ClassicBrowserTest::thirtyLooksInTheirOrder() {
    OmbrevoViewController browser;
    browser.loadViewIfNeeded();
    // By ordinal: the fitted-dust looks, the strip cube, the other dust looks
    // and the aberration look, then the simple chains.
    std::vector<int> expected;
    for (int i = 19; i <= 29; ++i) expected.push_back(i);
    for (int i = 11; i <= 18; ++i) expected.push_back(i);
    for (int i = 0; i <= 10; ++i) expected.push_back(i);
    std::vector<int> ordinals;
    for (FilterTypeO filter : browser.filtersAvailable) ordinals.push_back(int(filter));
    QCOMPARE(ordinals, expected);
    QCOMPARE(browser.numberOfItemsInSection(*browser.filtersPicker, 0), 30);
    QCOMPARE(browser.filtersPicker->numberOfItems(), 30);
    QCOMPARE(nameOf(browser.filtersAvailable.front()), std::string_view("filter1"));
    QCOMPARE(nameOf(browser.filtersAvailable[18]), std::string_view("cubeFilter7"));
    // The looks were made for linear light: the browser's context must not
    // take the editor's device-RGB working space.
    QCOMPARE(browser.context.options().workingSpace, imaging::WorkingSpace::linearSRGB);
}

void ClassicBrowserTest::everySelectionStartsFromThePhoto() {
    auto browser = browserWithPhoto();
    QCOMPARE(shownRed(*browser), 200);
    const imaging::NodePtr source = browser->sourceImage->node();
    // cubeFilter7, then filter1, then filter1 again.
    for (int item : {18, 0, 0}) {
        browser->didSelectItemAt(*browser->filtersPicker, {0, item});
        QCOMPARE(shownRed(*browser), 100);
    }
    QCOMPARE(gRecipeInputs.size(), size_t(3));
    for (const imaging::NodePtr& input : gRecipeInputs) QCOMPARE(input, source);
}

void ClassicBrowserTest::resultsShowTheWayUpThePhotoDoes() {
    auto browser = browserWithPhoto();
    // The recipe gets the stored pixels, landscape...
    QCOMPARE(browser->sourceImage->extent().w, 30);
    browser->didSelectItemAt(*browser->filtersPicker, {0, 5});
    // ...and the result is shown upright, at the photo's scale, as the photo was.
    const QImage shown = browser->filteredImage->image();
    QCOMPARE(shown.size(), QSize(20, 30));
    QCOMPARE(shown.devicePixelRatio(), 2.0);
}

void ClassicBrowserTest::theRealLooksNeverBuildOnEachOther() {
    auto browser = browserWithPhoto();
    browser->recipeFor = &Filters::recipe;
    const RecipeResult alone = Filters::filter1(*browser->sourceImage, imaging::Context());
    QVERIFY2(alone, alone.error().c_str());
    const QImage expected = ui::toQImage(imaging::Picture(*alone, 2.0, imaging::Orientation::right));
    // cubeFilter7, then filter1 twice: each time filter1 of the photo alone.
    browser->didSelectItemAt(*browser->filtersPicker, {0, 18});
    QVERIFY(browser->message().isEmpty());
    for (int i = 0; i < 2; ++i) {
        browser->didSelectItemAt(*browser->filtersPicker, {0, 0});
        QVERIFY(browser->message().isEmpty());
        QCOMPARE(browser->filteredImage->image(), expected);
    }
}

void ClassicBrowserTest::aLookThatFailsLeavesThePhotoAndSaysWhy() {
    auto browser = browserWithPhoto();
    browser->didSelectItemAt(*browser->filtersPicker, {0, 2});
    QCOMPARE(shownRed(*browser), 100);
    browser->didSelectItemAt(*browser->filtersPicker, {0, 10});  // filter11
    QCOMPARE(shownRed(*browser), 100);
    QVERIFY(browser->message().contains(QStringLiteral("filter11")));
    QVERIFY(browser->message().contains(QStringLiteral("dust-g")));
    browser->didSelectItemAt(*browser->filtersPicker, {0, 3});
    QVERIFY(browser->message().isEmpty());
}

void ClassicBrowserTest::pickingAFileThatIsNoPhotoIsRefused() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("holiday.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QByteArray("\x00\x00\x00\x18"
                   "ftypmp42 not a photo at all",
                   31));
    file.close();

    ViewController start;
    start.loadViewIfNeeded();
    start.imagePickerControllerDidFinishPicking(*start.photoPicker, path);
    QVERIFY(!start.selectedImage);
    QVERIFY(!start.presentedBrowser());
    QVERIFY(start.message().contains(QStringLiteral("holiday.mp4")));
}

void ClassicBrowserTest::pickingAPhotoOpensTheBrowserAndCancellingLeaves() {
    registerClassicScenes();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("portrait.jpg"));
    const imaging::Picture photo = portraitPhoto();
    auto bytes =
        imaging::encodeJpeg(*photo.bitmap(), {.quality = 95, .metadata = nullptr, .orientation = imaging::Orientation::right});
    QVERIFY(bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    file.close();

    // The start screen over a window's first screen, as the Developer menu opens it.
    ui::ViewController root;
    root.resize(800, 600);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto* start = new ViewController;
    root.present(start, false);
    settle([&] { return start->isAppeared(); });
    QVERIFY(start->photoPicker->isPresented());

    start->imagePickerControllerDidFinishPicking(*start->photoPicker, path);
    QVERIFY(start->selectedImage);
    QCOMPARE(start->selectedImage->orientation(), imaging::Orientation::right);
    OmbrevoViewController* browser = start->presentedBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->sourceImage->extent().w, 30);
    QCOMPARE(browser->image->orientation(), imaging::Orientation::right);

    // Back from the browser, the picker comes again; a cancel then leaves.
    browser->dismiss(false);
    settle([&] { return start->isAppeared(); });
    QVERIFY(start->photoPicker->isPresented());
    QPointer<ViewController> guard(start);
    start->photoPicker->dialog()->reject();
    settle([&] { return !guard; });
    QVERIFY(!root.presentedViewController());
}

void ClassicBrowserTest::escapeInTheBrowserLeavesTheClassicScreens() {
    registerClassicScenes();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("portrait.jpg"));
    QVERIFY(writePhoto(path));
    ui::ViewController root;
    root.resize(800, 600);
    root.show();
    root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    auto* start = new ViewController;
    root.present(start, false);
    settle([&] { return start->isAppeared(); });
    start->imagePickerControllerDidFinishPicking(*start->photoPicker, path);
    OmbrevoViewController* browser = start->presentedBrowser();
    QVERIFY(browser);
    settle([&] { return browser->isAppeared(); });
    // The picker's window had the keyboard: it comes back to the screen's window.
    root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    settle([&] { return browser->isAncestorOf(QApplication::focusWidget()) || browser->hasFocus(); });

    // Escape: both classic screens go, and the picker does not come back.
    QPointer<ViewController> guard(start);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle([&] { return !guard || guard->photoPicker->isPresented(); });
    QVERIFY(!guard);
    QVERIFY(!root.presentedViewController());
}

void ClassicBrowserTest::closeButtonClosesOnItsRelease() {
    registerClassicScenes();
    // A button of the screen beneath, where the close button lies over it.
    ui::ViewController root;
    root.resize(800, 600);
    auto* beneath = new QPushButton(QStringLiteral("..."), &root);
    QSignalSpy beneathClicked(beneath, &QPushButton::clicked);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto* start = new ViewController;
    root.present(start, false);
    settle([&] { return start->isAppeared(); });
    start->photoPicker->dismiss();
    auto* close = start->findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(close);
    beneath->setGeometry(QRect(close->mapTo(&root, QPoint(0, 0)), close->size()));

    QPointer<ViewController> guard(start);
    QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());
    QCoreApplication::processEvents();
    QVERIFY2(guard && root.presentedViewController() == start, "the press alone closed the screen");
    QTest::mouseRelease(close, Qt::LeftButton, {}, close->rect().center());
    settle([&] { return !guard; });
    QVERIFY(!root.presentedViewController());
    QCOMPARE(beneathClicked.count(), 0);
}

void ClassicBrowserTest::pickerStartsInTheLastFolderUsed_data() {
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("folderRemoved");
    QTest::addColumn<bool>("expectLastFolder");
    QTest::newRow("nothing picked yet: home") << false << false << false;
    QTest::newRow("after a pick: its folder") << true << false << true;
    QTest::newRow("that folder gone: home") << true << true << false;
}

void ClassicBrowserTest::pickerStartsInTheLastFolderUsed() {
    QFETCH(bool, picked);
    QFETCH(bool, folderRemoved);
    QFETCH(bool, expectLastFolder);
    foundation::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(ImagePickerController::kLastFolderKey));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("portrait.jpg"));
    QVERIFY(writePhoto(path));

    ImagePickerController picker;
    if (picked) {
        picker.present(nullptr);
        QVERIFY(picker.dialog());
        picker.dialog()->selectFile(path);
        static_cast<QDialog*>(picker.dialog())->accept();
        QVERIFY(!picker.isPresented());
    }
    if (folderRemoved) QVERIFY(folder.remove());
    picker.present(nullptr);
    QVERIFY(picker.dialog());
    const QString expected =
        expectLastFolder ? QFileInfo(folder.path()).canonicalFilePath() : QDir(QDir::homePath()).canonicalPath();
    QCOMPARE(QFileInfo(picker.dialog()->directory().absolutePath()).canonicalFilePath(), expected);
    picker.dismiss();
}

QTEST_MAIN(ClassicBrowserTest)
#include "ClassicBrowserTest.moc"
