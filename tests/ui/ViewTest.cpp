// SPDX-License-Identifier: MIT
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/VisualEffectView.h"

using namespace brimlux::ui;

namespace {

/// A widget filled with one colour, or split into two colours at its middle.
class Swatch : public QWidget {
public:
    // Equal colours give a plain swatch; different ones give a sharp vertical edge for the blur
    // test.
    Swatch(QColor left, QColor right, QWidget* parent = nullptr) : QWidget(parent), left_(left), right_(right) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), left_);
        // The right part takes what the division left over, so an odd width has no unpainted
        // column: a width of 5 is split into 2 and 3.
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), right_);
    }

private:
    QColor left_, right_;
};

// Allows each colour channel its own small rounding error from blending. Opacity is not compared.
bool near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace

// Renders small widget trees into images and reads single pixels, since alpha, scale, corner
// radius and blur show in the drawing and not in the geometry. The input tests use shown windows
// instead, because there the route of a click matters.
class ViewTest : public QObject {
    Q_OBJECT
private slots:
    void alphaScaleAndCornersChangeWhatIsDrawn_data() {
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<QColor>("nearCorner");
        QTest::newRow("identity") << 1.0 << 1.0 << 0.0 << QColor(Qt::red) << QColor(Qt::red);
        // Half of red over white leaves red at 255 and brings green and blue to 255 * 0.5, rounded
        // to 128.
        QTest::newRow("half transparent") << 0.5 << 1.0 << 0.0 << QColor(255, 128, 128) << QColor(255, 128, 128);
        // Scaling is about the centre, so the child is drawn from 75 to 125 and the point (53, 53)
        // shows the white parent.
        QTest::newRow("half size") << 1.0 << 0.5 << 0.0 << QColor(Qt::red) << QColor(Qt::white);
        // The corner's arc has its centre at (70, 70). The point (53, 53) is about 24 away from
        // that, beyond the radius of 20, so it is cut off.
        QTest::newRow("rounded") << 1.0 << 1.0 << 20.0 << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("invisible") << 0.0 << 1.0 << 0.0 << QColor(Qt::white) << QColor(Qt::white);
    }
    void alphaScaleAndCornersChangeWhatIsDrawn() {
        QFETCH(double, alpha);
        QFETCH(double, scale);
        QFETCH(double, radius);
        QFETCH(QColor, centre);
        QFETCH(QColor, nearCorner);
        Swatch parent(Qt::white, Qt::white);
        parent.resize(200, 200);
        // Declared after its parent, so it is destroyed first and leaves the parent's child list;
        // otherwise the parent would try to delete an object on the stack.
        Swatch child(Qt::red, Qt::red, &parent);
        child.setGeometry(50, 50, 100, 100);
        setAlpha(&child, alpha);
        setScale(&child, scale);
        setCornerRadius(&child, radius);
        // The full name is needed because the local variables alpha and scale hide the functions.
        QCOMPARE(brimlux::ui::alpha(&child), alpha);
        QCOMPARE(brimlux::ui::scale(&child), scale);
        // Grabbing the parent draws the child through the same path as on screen, with the white
        // parent behind it.
        const QImage picture = parent.grab().toImage();
        QVERIFY(near(picture.pixelColor(100, 100), centre, 3));
        QVERIFY(near(picture.pixelColor(53, 53), nearCorner, 3));
        QCOMPARE(child.geometry(), QRect(50, 50, 100, 100));  // drawing only, never layout
    }

    void aScaledChildIsDrawnInsideAFadingParent_data() {
        QTest::addColumn<double>("parentAlpha");
        QTest::addColumn<double>("childScale");
        QTest::addColumn<double>("childRadius");
        QTest::newRow("fading panel, popping card") << 0.5 << 1.1 << 0.0;
        QTest::newRow("fading panel, rounded card") << 0.5 << 1.0 << 12.0;
        QTest::newRow("panel at rest, popping card") << 1.0 << 1.1 << 0.0;
    }
    void aScaledChildIsDrawnInsideAFadingParent() {
        QFETCH(double, parentAlpha);
        QFETCH(double, childScale);
        QFETCH(double, childRadius);
        Swatch window(Qt::white, Qt::white);
        window.resize(200, 200);
        Swatch panel(Qt::black, Qt::black, &window);
        panel.setGeometry(0, 0, 200, 200);
        Swatch card(Qt::red, Qt::red, &panel);
        card.setGeometry(50, 50, 100, 100);
        setAlpha(&panel, parentAlpha);
        setScale(&card, childScale);
        setCornerRadius(&card, childRadius);
        const QImage picture = window.grab().toImage();
        // The card shows through the panel's own opacity: red over white, not the panel's grey.
        const QColor centre = picture.pixelColor(100, 100);
        // A half transparent panel over white is grey, about 128 in each channel, so a card that
        // was not drawn fails the red check. Drawn through the panel's opacity, the card is about
        // (255, 128, 128); with the panel at rest it is pure red.
        QVERIFY2(centre.red() > 200 && centre.green() < 160, qPrintable(centre.name()));
    }

    void transparentWidgetLetsClicksThrough_data() {
        QTest::addColumn<double>("alpha");
        QTest::addColumn<bool>("buttonClicked");
        QTest::newRow("transparent") << 0.0 << true;
        // The alpha need not be exactly 0 for clicks to pass; the limit lies somewhere above 0.005
        // and below 0.2.
        QTest::newRow("nearly transparent") << 0.005 << true;
        QTest::newRow("faint") << 0.2 << false;
        QTest::newRow("opaque") << 1.0 << false;
    }
    void transparentWidgetLetsClicksThrough() {
        QFETCH(double, alpha);
        QFETCH(bool, buttonClicked);
        QWidget window;
        window.resize(200, 200);
        QPushButton button("beneath", &window);
        button.setGeometry(0, 0, 200, 200);
        // Created after the button, so it lies on top and would normally take the click.
        QWidget cover(&window);
        cover.setGeometry(0, 0, 200, 200);
        setAlpha(&cover, alpha);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        // The click goes to the window and not to a widget, so that Qt itself looks up which
        // widget is under the point. Sending it to the button would bypass the cover.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(clicked.count(), buttonClicked ? 1 : 0);
        // Becoming visible again takes the input back.
        setAlpha(&cover, 1.0);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        // The second click has to stop at the cover, so the count stays what the first click made
        // it.
        QCOMPARE(clicked.count(), buttonClicked ? 1 : 0);
    }

    void frostedBackdropBlursWhatLiesBehind() {
        Swatch parent(Qt::black, Qt::white);
        parent.resize(200, 100);
        Swatch sibling(Qt::blue, Qt::blue, &parent);  // beneath the backdrop, at its far left
        sibling.setGeometry(0, 0, 20, 100);
        // Stacked above the sibling because it is created later; what it blurs is the parent's two
        // halves and that sibling.
        VisualEffectView backdrop(&parent);
        backdrop.setGeometry(0, 0, 200, 100);
        // Without a tint the pixels show the blur alone, so they can be compared with the colours
        // behind.
        backdrop.setTintColor(Qt::transparent);
        Swatch above(Qt::green, Qt::green, &backdrop);  // children stay sharp
        above.setGeometry(190, 0, 10, 10);
        const QImage picture = parent.grab().toImage();
        // Across the black-white edge the backdrop fades instead of stepping.
        const int atEdgeLeft = qGray(picture.pixel(97, 50)), atEdgeRight = qGray(picture.pixel(103, 50));
        // The edge is at x = 100. Without blur the pixels three to either side would be 0 and 255.
        QVERIFY2(atEdgeLeft > 20 && atEdgeRight < 235, qPrintable(QString("%1 %2").arg(atEdgeLeft).arg(atEdgeRight)));
        // This point is 40 away from both the edge and the sibling, so it has to stay almost
        // black: the blur reaches only so far.
        QVERIFY(qGray(picture.pixel(60, 50)) < 30);
        QVERIFY(qGray(picture.pixel(150, 50)) > 225);
        QVERIFY(qBlue(picture.pixel(3, 50)) > 100);  // the sibling beneath is part of the backdrop
        QCOMPARE(picture.pixelColor(195, 5), QColor(Qt::green));

        backdrop.setTintColor(QColor(0, 0, 0, 128));
        const QImage tinted = parent.grab().toImage();
        // A black tint at alpha 128 halves the white behind it to about 127.
        QVERIFY(qGray(tinted.pixel(150, 50)) < 140);
    }

    // A click on the track puts the thumb where it was clicked.
    void aClickOnTheSliderTrackPutsTheThumbThere() {
        Slider slider;
        slider.resize(400, 30);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QSignalSpy moved(&slider, &Slider::valueChanged);
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(300, 15));
        // The click is at three quarters of the width, which stands for about 75 on this slider.
        // The margin of 4 allows for a track that does not span the whole widget.
        QVERIFY(std::abs(slider.value() - 75) < 4);
        QVERIFY(!moved.isEmpty());
        // The last signal has to carry the value that the slider ends on, not one from along the
        // way.
        QCOMPARE(moved.last().first().toDouble(), slider.value());
    }

    void activityIndicatorShowsOnlyWhileAnimating_data() {
        QTest::addColumn<bool>("hidesWhenStopped");
        QTest::newRow("hides") << true;
        QTest::newRow("stays") << false;
    }
    void activityIndicatorShowsOnlyWhileAnimating() {
        QFETCH(bool, hidesWhenStopped);
        QWidget window;
        ActivityIndicator indicator(&window);
        indicator.setHidesWhenStopped(hidesWhenStopped);
        window.show();
        // Showing the window also shows its children unless they were hidden explicitly, so an
        // indicator that hides when stopped has to be hidden already, before its first start.
        QCOMPARE(indicator.isVisible(), !hidesWhenStopped);
        indicator.startAnimating();
        QVERIFY(indicator.isAnimating());
        QVERIFY(indicator.isVisible());
        QCOMPARE(indicator.color(), QColor(Qt::white));
        indicator.stopAnimating();
        QVERIFY(!indicator.isAnimating());
        // Stopping returns the indicator to the state it had before the start: hidden in one row,
        // still visible in the other.
        QCOMPARE(indicator.isVisible(), !hidesWhenStopped);
    }
};

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
