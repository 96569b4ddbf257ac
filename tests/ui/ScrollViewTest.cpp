// SPDX-License-Identifier: MIT
// The zooming scroll view with a photo in it, centred by its delegate as the editor does.
#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "tests/ui/InputSupport.h"

using namespace brimlux::ui;
namespace input = brimlux::ui::testing;

namespace {

// Checks how the scroll view zooms, pans and shares input, using real Qt widgets in a shown
// window. Each test builds its own PhotoScene, which is both the fixture and the view's delegate:
// a zoom change calls back into it, it recomputes the centring margins, and the tests then read
// zoom, offset, margins and frame from the view. Input comes either through the window, as real
// presses do, or as events sent straight to a widget. Expected numbers follow from one relation: a
// photo point times the zoom, plus the frame's top left, is its place in the view.
constexpr double kFit = 0.375;  // 1000 x 750 in 375 x 500

/// The window behind the scroll view: it counts the presses that the scroll view left to it.
class Backdrop : public QWidget {
public:
    // Rises only when a press goes unaccepted by the widgets above, since Qt then passes it on to
    // the parent.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

/// A 1000 x 750 photo in a 375 x 500 scroll view, fitted (zoom 0.375, room to
/// zoom to 3); the delegate centres a photo smaller than the view with margins.
struct PhotoScene : ScrollViewDelegate {
    // Held by value, it owns the view through Qt's parent chain, and the view owns the photo, so
    // neither pointer needs a delete.
    Backdrop window;
    ScrollView* view;
    QWidget* photo;
    int zooms = 0;

    // The order matters: the photo exists before the delegate that hands it out is set, and the
    // limits are in place before the zoom that is clamped to them. With the delegate already set,
    // the first setZoomScale also produces the centring margins.
    PhotoScene() {
        window.resize(375, 500);
        view = new ScrollView(&window);
        view->setGeometry(0, 0, 375, 500);
        photo = new QWidget(view);
        view->setDelegate(this);
        view->setZoomingViewSize({1000, 750});
        view->setMinimumZoomScale(kFit);
        view->setMaximumZoomScale(3);
        view->setZoomScale(kFit);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Forgets the notifications caused by the setup, so that a test counts only its own.
        zooms = 0;
    }

    QWidget* viewForZoomingInScrollView(ScrollView&) override { return photo; }
    // Half the spare room goes on each side, and an axis with no spare room gets 0 instead of a
    // negative margin. At zoom 0.6 the photo is 600 x 450, so x is 0 and y is (500 - 450) / 2 =
    // 25. The layout is asked for at once, so the new margins don't wait for a later pass.
    void scrollViewDidZoom(ScrollView& scrollView) override {
        ++zooms;
        const double zoom = scrollView.zoomScale();
        const double x = std::max((scrollView.width() - 1000 * zoom) / 2, 0.0);
        const double y = std::max((scrollView.height() - 750 * zoom) / 2, 0.0);
        scrollView.setZoomingViewMargins({x, y, x, y});
        scrollView.layoutIfNeeded();
    }

    /// Where the photo's point `content` (unscaled) is on screen.
    QPointF onScreen(QPointF content) const {
        // The result is in the view's own coordinates. Fitted, the middle (500, 375) lands at
        // (187.5, 109.375 + 140.625), which is (187.5, 250), the middle of the view.
        const QRectF frame = view->zoomingViewFrame();
        return frame.topLeft() + content * view->zoomScale();
    }
};

// Compares each axis on its own, not the distance, because offsets worked out through a zoom carry
// rounding errors.
bool near(QPointF actual, QPointF expected, double tolerance = 0.01) {
    return std::abs(actual.x() - expected.x()) <= tolerance && std::abs(actual.y() - expected.y()) <= tolerance;
}

// Gives the failure messages the actual point, which a bare QVERIFY would not show.
QString text(QPointF point) { return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()); }

// Created on the first call and then shared by all rows, so the press, moves and release of a
// gesture come from one and the same device.
QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

enum class Input { ctrlWheelIn, ctrlWheelOut, touchpadPinch, touchPinch, touchpadScroll, touchDrag };

}  // namespace

// Lets Input travel in a test data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Input)

class ScrollViewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test row, even one that failed early, so a test that turns the
    // global animation switch off can't affect the next.
    void cleanup() { setAnimationsEnabled(true); }

    void aFittedPhotoSitsCentredAndDoesNotScroll() {
        PhotoScene scene;
        QCOMPARE(scene.view->zoomScale(), kFit);
        // The photo is 750 * 0.375 = 281.25 high, which leaves (500 - 281.25) / 2 = 109.375 above
        // and below.
        QCOMPARE(scene.view->zoomingViewMargins(), QMarginsF(0, 109.375, 0, 109.375));
        QCOMPARE(scene.view->zoomingViewFrame(), QRectF(0, 109.375, 375, 281.25));
        // The widget takes whole pixels, with position and size rounded separately: 109.375
        // becomes 109 and 281.25 becomes 281. Rounding the bottom edge, 390.625, would have given
        // a height of 282.
        QCOMPARE(scene.photo->geometry(), QRect(0, 109, 375, 281));
        // Margins count as content: 281.25 + 2 * 109.375 = 500, exactly the view's height, so
        // there is nowhere to scroll and the offset below is held at 0.
        QCOMPARE(scene.view->contentSize(), QSizeF(375, 500));
        QVERIFY(!scene.view->canScroll());
        scene.view->setContentOffset({40, 60});
        QCOMPARE(scene.view->contentOffset(), QPointF(0, 0));
    }

    void setZoomScaleClampsAndTellsTheDelegateOfEachChange_data() {
        QTest::addColumn<bool>("animated");
        QTest::newRow("at once") << false;
        QTest::newRow("animated, with animations off") << true;
    }
    void setZoomScaleClampsAndTellsTheDelegateOfEachChange() {
        QFETCH(bool, animated);
        PhotoScene scene;
        // With animations off, the animated row must reach its zoom inside the call, so both rows
        // share the same checks.
        setAnimationsEnabled(false);
        struct Step {
            double asked, zoom;
            int calls;
        };
        // Each step starts from the zoom the one before it left. Asking for 5 stops at 3 and
        // notifies once; asking for 7 then clamps to the same 3, changes nothing and must not
        // notify.
        for (const Step& step : {Step{1.5, 1.5, 1}, Step{5, 3, 1}, Step{7, 3, 0}, Step{3, 3, 0}, Step{0.1, kFit, 1},
                                 Step{kFit, kFit, 0}, Step{1, 1, 1}}) {
            scene.zooms = 0;
            scene.view->setZoomScale(step.asked, animated);
            QCOMPARE(scene.view->zoomScale(), step.zoom);
            QCOMPARE(scene.zooms, step.calls);
            // The zoom is about the centre: the photo's middle stays in the view's middle.
            QVERIFY2(near(scene.onScreen({500, 375}), {187.5, 250}), qPrintable(text(scene.onScreen({500, 375}))));
            const QSizeF content = scene.view->contentSize();
            // On each axis the content is the larger of the zoomed photo and the view: 1500 x 1125
            // at zoom 1.5, but 375 x 500 when fitted.
            QCOMPARE(content, QSizeF(std::max(375.0, 1000 * step.zoom), std::max(500.0, 750 * step.zoom)));
        }
        // A raised minimum takes the zoom with it.
        scene.zooms = 0;
        // The last step left the zoom at 1, below the new minimum, so the view has to move to 2
        // and tell the delegate once.
        scene.view->setMinimumZoomScale(2);
        QCOMPARE(scene.view->zoomScale(), 2.0);
        QCOMPARE(scene.zooms, 1);
    }

    void zoomToRectFillsTheViewWithTheRect_data() {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        // A rect of 250 x 333.3, in the shape of the view, which fills it exactly at zoom 1.5.
        const QSizeF third(375 / 1.5, 500 / 1.5);
        // The offset is centre * zoom less half the view: 500 * 1.5 - 187.5 = 562.5 and 375 * 1.5
        // - 250 = 312.5.
        QTest::newRow("middle") << QPointF(500, 375) << third << false << 1.5 << QPointF(562.5, 312.5);
        QTest::newRow("middle, animated") << QPointF(500, 375) << third << true << 1.5 << QPointF(562.5, 312.5);
        // Centring would need the offset (-75, -100), which is held at the start of the content.
        QTest::newRow("top left corner, held at the edge") << QPointF(75, 100) << third << false << 1.5 << QPointF(0, 0);
        // Centring would need (1237.5, 800), but the content ends at 1500 - 375 = 1125 and 1125 -
        // 500 = 625.
        QTest::newRow("bottom right corner, held at the edge") << QPointF(950, 700) << third << true << 1.5 << QPointF(1125, 625);
        // Filling the view with 50 x 50 would take zoom 7.5, so the maximum of 3 wins while the
        // rect's centre still goes to the middle: 475 * 3 - 187.5 = 1237.5.
        QTest::newRow("closer than the zoom allows")
            << QPointF(475, 350) << QSizeF(50, 50) << false << 3.0 << QPointF(1237.5, 800);
    }
    void zoomToRectFillsTheViewWithTheRect() {
        QFETCH(QPointF, centre);
        QFETCH(QSizeF, size);
        QFETCH(bool, animated);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        PhotoScene scene;
        scene.view->zoomToRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), animated);
        if (animated) {
            QCOMPARE(scene.view->zoomScale(), kFit);  // it has only begun
            // Runs the event loop while it waits, which the animation needs in order to advance.
            QTRY_COMPARE(scene.view->zoomScale(), zoom);
            QVERIFY(scene.zooms > 1);  // every step of the way
        } else {
            QCOMPARE(scene.zooms, 1);
        }
        QCOMPARE(scene.view->zoomScale(), zoom);
        QVERIFY2(near(scene.view->contentOffset(), offset), qPrintable(text(scene.view->contentOffset())));
        // At zoom 1.5 and above the photo is larger than the view both ways, so no centring margin
        // may remain.
        QCOMPARE(scene.view->zoomingViewMargins(), QMarginsF());
        QVERIFY(scene.view->canScroll());
    }

    void contentOffsetStaysWithinTheContent_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("before the start") << 1.0 << QPointF(-10, -20) << QPointF(0, 0);
        QTest::newRow("inside") << 1.0 << QPointF(100, 50.5) << QPointF(100, 50.5);
        // The furthest offset is content less view: 1000 - 375 = 625 and 750 - 500 = 250.
        QTest::newRow("past the end") << 1.0 << QPointF(5000, 5000) << QPointF(625, 250);
        // At 0.6 the width of 600 leaves 225 to scroll, while the height of 450 fits and is pinned
        // at 0.
        QTest::newRow("one way only") << 0.6 << QPointF(5000, 5000) << QPointF(225, 0);
        QTest::newRow("fitted") << kFit << QPointF(50, 50) << QPointF(0, 0);
    }
    void contentOffsetStaysWithinTheContent() {
        QFETCH(double, zoom);
        QFETCH(QPointF, asked);
        QFETCH(QPointF, offset);
        PhotoScene scene;
        scene.view->setZoomScale(zoom);
        scene.view->setContentOffset(asked);
        QCOMPARE(scene.view->contentOffset(), offset);
        const QMarginsF margins = scene.view->zoomingViewMargins();
        const QRectF frame(margins.left() - offset.x(), margins.top() - offset.y(), 1000 * zoom, 750 * zoom);
        QCOMPARE(scene.view->zoomingViewFrame(), frame);
        // The offset keeps its fraction and only the widget is rounded. std::lround takes halves
        // away from zero, so the frame at -50.5 in the "inside" row puts the photo at -51.
        QCOMPARE(scene.photo->pos(), QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))));
    }

    void aDragPansOnlyWhatDoesNotFit_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("swipes");
        QTest::addColumn<int>("backdropPresses");
        // Nothing can scroll, so the offset asked for is held at 0, the swipe may begin, and the
        // press falls through to the backdrop.
        QTest::newRow("fitted: the drag is a swipe") << kFit << QPoint(250, 250) << QPoint(100, 250) << QPointF(0, 0) << 1 << 1;
        // The content follows the finger over the full distance: 150 to the left takes the offset
        // from 300 to 450.
        QTest::newRow("zoomed in: the drag pans") << 1.0 << QPoint(250, 250) << QPoint(100, 250) << QPointF(450, 100) << 0 << 0;
        // Moving 200 up asks for 100 + 200 = 300, which is held at the end of the content, 250.
        QTest::newRow("zoomed in: a drag down") << 1.0 << QPoint(200, 300) << QPoint(200, 100) << QPointF(300, 250) << 0 << 0;
    }
    void aDragPansOnlyWhatDoesNotFit() {
        QFETCH(double, zoom);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPointF, offset);
        QFETCH(int, swipes);
        QFETCH(int, backdropPresses);
        PhotoScene scene;
        scene.view->setZoomScale(zoom);
        scene.view->setContentOffset({300, 100});
        // As on the editor's photo: swipes change the dust unless the photo pans.
        int swiped = 0;
        SwipeGestureRecognizer swipe(scene.view, SwipeDirection::left, [&](GestureRecognizer&) { ++swiped; });
        // Asked while the gesture is under way, so the answer follows the zoom of the moment and a
        // drag is never both a swipe and a pan.
        swipe.shouldBegin = [&](GestureRecognizer&) { return !scene.view->canScroll(); };
        input::drag(scene.view, from, to);
        QCOMPARE(scene.view->contentOffset(), offset);
        QCOMPARE(swiped, swipes);
        QCOMPARE(scene.window.presses, backdropPresses);
    }

    void pinchesWheelsAndTouchesAboutWhereTheyHappen_data() {
        QTest::addColumn<Input>("input");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        // From zoom 1 at offset (200, 100), the photo's point (300, 300) is under (100, 200).
        const double notchIn = std::exp2(0.25), notchOut = std::exp2(-0.25);
        QTest::newRow("ctrl+wheel in") << Input::ctrlWheelIn << notchIn << QPointF(300 * notchIn - 100, 300 * notchIn - 200);
        QTest::newRow("ctrl+wheel out") << Input::ctrlWheelOut << notchOut << QPointF(300 * notchOut - 100, 300 * notchOut - 200);
        // Pinch values multiply: 1.25 * 1.2 = 1.5, where adding them would give 1.45. The offset
        // is 450 - 100 and 450 - 200.
        QTest::newRow("touchpad pinch") << Input::touchpadPinch << 1.5 << QPointF(350, 250);
        // The fingers go from 100 to 200 apart about a fixed middle of (100, 200), so the zoom
        // doubles and the offset is 600 - 100 and 600 - 200.
        QTest::newRow("two-finger pinch") << Input::touchPinch << 2.0 << QPointF(500, 400);
        // The pixel distance (-30, -40) counts here, not the angle (-90, -120) sent along with it.
        QTest::newRow("touchpad scroll") << Input::touchpadScroll << 1.0 << QPointF(230, 140);
        QTest::newRow("one-finger drag") << Input::touchDrag << 1.0 << QPointF(300, 150);
    }
    void pinchesWheelsAndTouchesAboutWhereTheyHappen() {
        QFETCH(Input, input);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        PhotoScene scene;
        scene.view->setZoomScale(1);
        scene.view->setContentOffset({200, 100});
        const QPointF at(100, 200);
        // Pixel distances mark a touchpad, which reports a scroll phase; a plain mouse wheel sends
        // angles alone and has none.
        auto wheel = [&](QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(at, scene.view->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                              pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
            QApplication::sendEvent(scene.view, &event);
            QVERIFY(event.isAccepted());
        };
        switch (input) {
            case Input::ctrlWheelIn: wheel({}, {0, 120}, Qt::ControlModifier); break;
            case Input::ctrlWheelOut: wheel({}, {0, -120}, Qt::ControlModifier); break;
            case Input::touchpadScroll: wheel({-30, -40}, {-90, -120}, Qt::NoModifier); break;
            case Input::touchpadPinch: {
                // It reaches the widget under the pointer: the photo.
                const QPointF local = scene.photo->mapFrom(scene.view, at);
                const std::pair<Qt::NativeGestureType, double> steps[] = {{Qt::BeginNativeGesture, 0.0},
                                                                          {Qt::ZoomNativeGesture, 0.25},
                                                                          {Qt::ZoomNativeGesture, 0.2},
                                                                          {Qt::EndNativeGesture, 0.0}};
                for (auto [type, value] : steps) {
                    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local,
                                              scene.view->mapTo(&scene.window, at), scene.view->mapToGlobal(at), value,
                                              QPointF());
                    QApplication::sendEvent(scene.photo, &event);
                    QVERIFY(event.isAccepted());
                }
                break;
            }
            case Input::touchPinch:
                // Each statement sends one touch event when its temporary sequence is destroyed,
                // so both fingers have to be chained in it to move together.
                QTest::touchEvent(scene.view, touchScreen()).press(0, QPoint(50, 200)).press(1, QPoint(150, 200));
                QTest::touchEvent(scene.view, touchScreen()).move(0, QPoint(25, 200)).move(1, QPoint(175, 200));
                QTest::touchEvent(scene.view, touchScreen()).move(0, QPoint(0, 200)).move(1, QPoint(200, 200));
                QTest::touchEvent(scene.view, touchScreen()).release(0, QPoint(0, 200)).release(1, QPoint(200, 200));
                break;
            case Input::touchDrag:
                QTest::touchEvent(scene.view, touchScreen()).press(0, QPoint(200, 300));
                QTest::touchEvent(scene.view, touchScreen()).move(0, QPoint(150, 270));
                QTest::touchEvent(scene.view, touchScreen()).move(0, QPoint(100, 250));
                QTest::touchEvent(scene.view, touchScreen()).release(0, QPoint(100, 250));
                break;
        }
        QVERIFY2(std::abs(scene.view->zoomScale() - zoom) < 1e-9, qPrintable(QString::number(scene.view->zoomScale())));
        QVERIFY2(near(scene.view->contentOffset(), offset), qPrintable(text(scene.view->contentOffset())));
    }

    void withoutAZoomingViewNothingZooms() {
        PhotoScene scene;
        scene.view->setDelegate(nullptr);
        scene.view->setZoomScale(2);
        scene.view->zoomToRect({0, 0, 100, 100}, false);
        // No delegate means no view to zoom, so even ctrl+wheel must be left unaccepted for the
        // widgets behind.
        QWheelEvent event({100, 100}, scene.view->mapToGlobal(QPointF(100, 100)), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(scene.view, &event);
        QVERIFY(!event.isAccepted());
        QCOMPARE(scene.view->zoomScale(), kFit);
    }
};

QTEST_MAIN(ScrollViewTest)
#include "ScrollViewTest.moc"
