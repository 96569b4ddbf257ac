// SPDX-License-Identifier: MIT
// The two developer screens: the vignette switch, and the zoom that fits and
// centres an image.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

#include "classic/TestFiltersViewController.h"
#include "classic/TestScrollViewController.h"
#include "platform/ui/ImageView.h"

using namespace brimlux;
using classic::TestFiltersViewController;
using classic::TestScrollViewController;

namespace {

/// A picture of `width` × `height` stored pixels: a horizontal ramp, opaque.
imaging::Picture rampPicture(int width, int height, double scale, imaging::Orientation orientation) {
    // Stored pixels are not turned here: width and height are those before the orientation
    // applies, and scale and orientation only travel along in the Picture.
    auto bitmap = std::make_shared<imaging::Bitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap->pixel(x, y);
            // Integer arithmetic keeps red between 40 and 239, so the cast never wraps: at width
            // 60 the last column gives 40 + 200 * 59 / 60 = 236. Green runs the same way down the
            // rows, so a turned image differs from an unturned one.
            p[0] = uint8_t(40 + 200 * x / width);
            p[1] = uint8_t(40 + 200 * y / height);
            p[2] = 128;
            p[3] = 255;
        }
    return imaging::Picture(std::move(bitmap), scale, orientation);
}

/// Sum of the red, green and blue bytes of an image.
double brightness(const QImage& image) {
    // The fixed byte order is what lets the loop read red, green and blue at offsets 0, 1 and 2 of
    // each 4-byte pixel; alpha at offset 3 is left out of the sum.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) sum += row[4 * x] + row[4 * x + 1] + row[4 * x + 2];
    }
    return sum;
}

bool samePixels(const QImage& a, const QImage& b) {
    // QImage equality also looks at the format, so both sides are brought to one format first and
    // only the picture content decides.
    return a.convertToFormat(QImage::Format_RGBA8888) == b.convertToFormat(QImage::Format_RGBA8888);
}

/// A scroll screen whose scroll view is exactly `view` and whose image is
/// `image` (none when empty), after it appeared and so made its first fit.
struct ScrollScene {
    TestScrollViewController controller;

    ScrollScene(QSize image, QSize view) {
        // The window is 200 larger each way, which leaves room for the scroll view at its fixed
        // size. That size and the image must both be set before show(), because the first fit
        // happens on appearing and reads them.
        controller.resize(view.width() + 200, view.height() + 200);
        controller.loadViewIfNeeded();
        controller.scrollView->setFixedSize(view);
        // Stays a null image when the size is empty; a default QSize is -1 x -1 and counts as
        // empty.
        QImage pixels;
        if (!image.isEmpty()) {
            pixels = QImage(image, QImage::Format_RGBA8888_Premultiplied);
            pixels.fill(Qt::darkCyan);
        }
        controller.imageView->setImage(pixels);
        controller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&controller));
        QVERIFY(controller.isAppeared());
    }
    QMarginsF margins() const { return controller.scrollView->zoomingViewMargins(); }
};

}  // namespace

// Qt Test runs the private slots as test functions; the slot ending in _data supplies the rows for
// the test whose name it extends.
class DeveloperScreensTest : public QObject {
    Q_OBJECT
private slots:
    void vignetteAndPlainImageAlternate();
    void vignetteKeepsScaleAndOrientation();
    void fitZoomsAndCentres_data();
    void fitZoomsAndCentres();
    void repeatedFitsNudgeTheZoom();
    void everyZoomCentresAgain();
    void sizeChangeFitsAgain();
    void screensWithoutTheirImageDoNothing();
    void escapeClosesTheScreenOnTop();
};

void DeveloperScreensTest::vignetteAndPlainImageAlternate() {
    TestFiltersViewController controller;
    QVERIFY2(!controller.img.empty(), "the bundle's Test image is missing");
    controller.loadViewIfNeeded();
    const QImage plain = controller.imageView->image();
    // The switch names what the next action() does: true means it will show the vignette, and the
    // call then flips it to false.
    QVERIFY(controller.on);

    controller.action();
    const QImage firstVignette = controller.imageView->image();
    QVERIFY(!controller.on);
    QCOMPARE(firstVignette.size(), plain.size());
    // Radius 0 spreads the darkening over the whole image.
    QVERIFY(brightness(firstVignette) < brightness(plain) * 0.99);

    controller.action();
    QVERIFY(controller.on);
    QVERIFY(samePixels(controller.imageView->image(), plain));

    // Rendered anew from the test image, not from what was shown before.
    controller.action();
    QVERIFY(samePixels(controller.imageView->image(), firstVignette));
}

void DeveloperScreensTest::vignetteKeepsScaleAndOrientation() {
    TestFiltersViewController controller;
    // The picture has to be replaced before the view loads, since the orientation checked below is
    // expected to be there once loading is done.
    controller.img = rampPicture(60, 20, 2.0, imaging::Orientation::right);
    controller.loadViewIfNeeded();
    QCOMPARE(*controller.orientation, imaging::Orientation::right);
    controller.action();
    const QImage shown = controller.imageView->image();
    // Turned upright as the photo is, at the photo's scale.
    QCOMPARE(shown.size(), QSize(20, 60));
    // QImage::size() counts pixels, not points, so a ratio of 2 leaves the size at 20 x 60 rather
    // than 10 x 30.
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(controller.imageView->image().size(), QSize(20, 60));
}

void DeveloperScreensTest::fitZoomsAndCentres_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<double>("fit");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("horizontal");
    QTest::addColumn<double>("vertical");
    // Fit is the smallest of 400 / 4000, 600 / 3000 and 1, so 0.1; the minimum is 0.3 of that. The
    // image then shows at 400 x 300, which leaves (600 - 300) / 2 = 150 above and below.
    QTest::newRow("larger than the view") << QSize(4000, 3000) << QSize(400, 600) << 0.1 << 0.03 << 0.0 << 150.0;
    // The ratios are 2 and 6, so the cap of 1 decides, and the margins are (400 - 200) / 2 and
    // (600 - 100) / 2.
    QTest::newRow("smaller: never enlarged") << QSize(200, 100) << QSize(400, 600) << 1.0 << 0.3 << 100.0 << 250.0;
    QTest::newRow("wider than the view only") << QSize(800, 200) << QSize(400, 600) << 0.5 << 0.15 << 0.0 << 250.0;
}

void DeveloperScreensTest::fitZoomsAndCentres() {
    QFETCH(QSize, image);
    QFETCH(QSize, view);
    QFETCH(double, fit);
    QFETCH(double, minimum);
    QFETCH(double, horizontal);
    QFETCH(double, vertical);
    ScrollScene scene(image, view);
    QCOMPARE(scene.controller.scrollView->zoomScale(), fit);
    QCOMPARE(scene.controller.lastZoomScale, fit);
    QCOMPARE(scene.controller.scrollView->minimumZoomScale(), minimum);
    QCOMPARE(scene.margins(), QMarginsF(horizontal, vertical, horizontal, vertical));
}

void DeveloperScreensTest::repeatedFitsNudgeTheZoom() {
    ScrollScene scene({4000, 3000}, {400, 600});
    TestScrollViewController& controller = scene.controller;
    QCOMPARE(controller.lastZoomScale, 0.1);
    // The scene has already fitted once, so this fit comes out equal to lastZoomScale and is
    // expected 0.000001 higher. The next one computes 0.1 again, which now differs from the stored
    // value, and is taken as it is. QCOMPARE's tolerance for doubles is far finer than this step.
    controller.updateMinZoomScaleForSize();
    QCOMPARE(controller.lastZoomScale, 0.1 + 0.000001);
    QCOMPARE(controller.scrollView->zoomScale(), 0.1 + 0.000001);
    controller.updateMinZoomScaleForSize();
    QCOMPARE(controller.lastZoomScale, 0.1);
    QCOMPARE(controller.scrollView->zoomScale(), 0.1);
}

void DeveloperScreensTest::everyZoomCentresAgain() {
    ScrollScene scene({4000, 3000}, {400, 600});
    // A pinch to half the fitted size leaves margins on all four sides.
    scene.controller.scrollView->setZoomScale(0.05);
    // At 0.05 the image is 200 x 150, so the margins are (400 - 200) / 2 = 100 and (600 - 150) / 2
    // = 225. No fit is called in between: the zoom change alone must update them.
    QCOMPARE(scene.margins(), QMarginsF(100, 225, 100, 225));
    // Closer than the fit: the image outgrows the view and scrolls without margins.
    scene.controller.scrollView->setZoomScale(0.5);
    // The image is 2000 x 1500 here; the margins stop at 0 instead of going negative.
    QCOMPARE(scene.margins(), QMarginsF(0, 0, 0, 0));
}

void DeveloperScreensTest::sizeChangeFitsAgain() {
    ScrollScene scene({4000, 3000}, {400, 600});
    scene.controller.scrollView->setFixedSize(800, 600);
    ui::TransitionCoordinator coordinator;
    scene.controller.viewWillTransitionToSize({1000, 800}, coordinator);
    // The scroll view's own 800 x 600 gives 0.2 both ways and is filled exactly. The size passed
    // in, 1000 x 800, would give 0.25, so this also tells which size the fit uses.
    QCOMPARE(scene.controller.scrollView->zoomScale(), 0.2);
    QCOMPARE(scene.margins(), QMarginsF(0, 0, 0, 0));
}

void DeveloperScreensTest::screensWithoutTheirImageDoNothing() {
    TestFiltersViewController filters;
    filters.img = {};
    filters.loadViewIfNeeded();
    filters.action();
    QVERIFY(filters.imageView->image().isNull());
    QVERIFY(filters.on);

    ScrollScene scene({}, {400, 600});
    // A fit is always positive, so -1 shows that appearing without an image stored none.
    QCOMPARE(scene.controller.lastZoomScale, -1.0);
}

void DeveloperScreensTest::escapeClosesTheScreenOnTop() {
    ui::ViewController root;
    root.resize(800, 600);
    root.show();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    auto* filters = new TestFiltersViewController;
    root.present(filters, false);
    auto* scroll = new TestScrollViewController;
    filters->present(scroll, false);
    while (!scroll->isAppeared() || !scroll->hasFocus()) QTest::qWait(10);
    // The zoom screen goes; the vignette screen beneath it stays.
    QPointer<TestScrollViewController> top(scroll);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    while (top) QTest::qWait(10);
    QCOMPARE(root.presentedViewController(), filters);

    // Closed by its button this time (which takes the keyboard as it is clicked).
    scroll = new TestScrollViewController;
    filters->present(scroll, false);
    while (!scroll->isAppeared() || !scroll->hasFocus()) QTest::qWait(10);
    top = scroll;
    auto* close = scroll->findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(close);
    close->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(close, Qt::LeftButton);
    while (top) QTest::qWait(10);
    // The vignette screen has the keyboard again: the next Escape closes it.
    QVERIFY(filters->hasFocus() || filters->isAncestorOf(QApplication::focusWidget()));
    QPointer<TestFiltersViewController> below(filters);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    while (below) QTest::qWait(10);
    QVERIFY(!root.presentedViewController());
}

QTEST_MAIN(DeveloperScreensTest)
#include "DeveloperScreensTest.moc"
