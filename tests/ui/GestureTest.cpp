// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "tests/ui/InputSupport.h"

using namespace brimlux::ui;
namespace input = brimlux::ui::testing;

namespace {

// Feeds synthetic mouse, key and touchpad input to gesture recognizers and checks which states
// their actions report. A test builds a Scene, then its Actions, then the recognizers attached to
// the scene's view; that order matters, because destruction runs backwards and the recognizers
// refer to both. Scene::send plays one named input from start to finish, so data rows can choose
// an input by its enumerator. Results that depend on a timer are awaited with QTRY_COMPARE, while
// the others are checked straight after the input.
enum class Input {
    click,
    drag,
    space,
    enter,
    leftKey,
    rightKey,
    leftDrag,
    rightDrag,
    verticalDrag,
    shortDrag,
    slowLeftDrag,
    leftScroll
};

/// A window with one view that gestures are recognized on.
struct Scene {
    QWidget window;
    // A child of `window`, which deletes it. It fills the window, so positions are the same in
    // both.
    QWidget* view;
    Scene() {
        window.resize(300, 200);
        view = new QWidget(&window);
        view->setGeometry(0, 0, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setFocus();
    }
    // Plays a complete input, including the release or the end phase, before it returns. Tests
    // that need to look at a gesture halfway use input::press and QTest::keyPress instead.
    void send(Input input) {
        const QPoint centre(150, 100);
        switch (input) {
            case Input::click: input::tap(view, centre); break;
            case Input::drag: input::drag(view, centre, centre + QPoint(0, 60)); break;
            case Input::space: QTest::keyClick(view, Qt::Key_Space); break;
            case Input::enter: QTest::keyClick(view, Qt::Key_Return); break;
            case Input::leftKey: QTest::keyClick(view, Qt::Key_Left); break;
            case Input::rightKey: QTest::keyClick(view, Qt::Key_Right); break;
            // 150 to the left with only 10 of drift, so it is clearly horizontal though not
            // perfectly straight.
            case Input::leftDrag: input::drag(view, {250, 100}, {100, 110}); break;
            case Input::rightDrag: input::drag(view, {50, 100}, {200, 90}); break;
            // 160 down and 20 sideways: the sideways part must not be taken for a swipe to the
            // right.
            case Input::verticalDrag: input::drag(view, {150, 20}, {170, 180}); break;
            // Straight to the left but only 25 long, too short to count as a swipe.
            case Input::shortDrag: input::drag(view, {150, 100}, {125, 100}); break;
            case Input::slowLeftDrag: input::drag(view, {250, 100}, {150, 100}, 4, 200); break;
            case Input::leftScroll: {
                // A touchpad with classic scrolling: fingers going left report positive x.
                for (int i = 0; i < 4; ++i) {
                    // Four events of 20 pixels add up to 80. The first opens the scroll sequence
                    // and the rest continue it.
                    QWheelEvent wheel(QPointF(150, 100), view->mapToGlobal(QPointF(150, 100)), QPoint(20, 0), QPoint(60, 0),
                                      Qt::NoButton, Qt::NoModifier, i == 0 ? Qt::ScrollBegin : Qt::ScrollUpdate, false);
                    QApplication::sendEvent(view, &wheel);
                }
                // Carries no movement; it only tells the recognizer that the fingers have lifted.
                QWheelEvent end(QPointF(150, 100), view->mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(), Qt::NoButton,
                                Qt::NoModifier, Qt::ScrollEnd, false);
                QApplication::sendEvent(view, &end);
                break;
            }
        }
    }
};

/// The states a recognizer's action was called with.
struct Actions {
    std::vector<GestureState> states;
    std::function<void(GestureRecognizer&)> callback() {
        // Captures `this`, so the Actions object must stay where it is and outlive the recognizer
        // that holds the callback.
        return [this](GestureRecognizer& r) { states.push_back(r.state()); };
    }
};

void sendAutoRepeatSpace(QWidget* view) {
    // The last argument marks the event as an auto-repeat, which is what a key held down produces
    // after its first press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(view, &repeat);
}

}  // namespace

// Lets Input travel through addColumn and QFETCH. The macro has to stand at global scope, outside
// the unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(Input)

class GestureTest : public QObject {
    Q_OBJECT
private slots:
    void tap_data() {
        QTest::addColumn<Input>("input");
        QTest::addColumn<int>("taps");
        QTest::newRow("click") << Input::click << 1;
        QTest::newRow("space") << Input::space << 1;
        QTest::newRow("return") << Input::enter << 1;
        QTest::newRow("drag is no tap") << Input::drag << 0;
        QTest::newRow("arrow is no tap") << Input::leftKey << 0;
    }
    void tap() {
        QFETCH(Input, input);
        QFETCH(int, taps);
        Scene scene;
        Actions actions;
        TapGestureRecognizer recognizer(scene.view, actions.callback());
        scene.send(input);
        // Compares the whole list: one `ended` when a tap is expected, an empty list otherwise. A
        // tap thus reports no `began`, and a failed one does not call the action.
        QCOMPARE(actions.states, std::vector<GestureState>(taps, GestureState::ended));
        // Checked only for the click, whose position is the centre used by Scene::send.
        if (input == Input::click) QCOMPARE(recognizer.locationInView(scene.view), QPointF(150, 100));
    }

    void singleTapWaitsForDoubleTapToFail_data() {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("singles");
        QTest::addColumn<int>("doubles");
        QTest::newRow("one click") << 1 << 1 << 0;
        QTest::newRow("two clicks") << 2 << 0 << 1;
    }
    void singleTapWaitsForDoubleTapToFail() {
        QFETCH(int, clicks);
        QFETCH(int, singles);
        QFETCH(int, doubles);
        Scene scene;
        Actions single, twice;
        auto doubleTap = std::make_unique<TapGestureRecognizer>(scene.view, twice.callback());
        doubleTap->setNumberOfTapsRequired(2);
        TapGestureRecognizer singleTap(scene.view, single.callback());
        // The first recognizer waits for the second: a single tap may fire only once the double
        // tap has failed.
        requireToFail(singleTap, *doubleTap);
        for (int i = 0; i < clicks; ++i) scene.send(Input::click);
        // Holds for both rows: after one click the outcome is still open, and after two the single
        // tap has lost.
        QVERIFY(single.states.empty());  // undecided until the double tap gives up
        // Runs the event loop until exactly one of the two has fired. With one click that happens
        // only after the double tap's waiting time is over.
        QTRY_COMPARE(int(single.states.size() + twice.states.size()), 1);
        QTRY_COMPARE(doubleTap->state(), doubles ? GestureState::ended : GestureState::failed);
        QCOMPARE(int(single.states.size()), singles);
        QCOMPARE(int(twice.states.size()), doubles);
        // When the double tap wins, the single tap must end as failed and not stay pending.
        QCOMPARE(singleTap.state(), singles ? GestureState::ended : GestureState::failed);
        // The double tap does not take keys: Space taps at once.
        scene.send(Input::space);
        // Compared without waiting, on top of the earlier count: 2 after one click, 1 after two
        // clicks.
        QCOMPARE(int(single.states.size()), singles + 1);
    }

    void longPressBeginsThenEnds_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("space held") << true;
    }
    void longPressBeginsThenEnds() {
        QFETCH(bool, keyboard);
        Scene scene;
        Actions actions;
        LongPressGestureRecognizer recognizer(scene.view, actions.callback());
        // Short enough to keep the test quick, yet long enough for the check for `possible` just
        // after the press.
        recognizer.setMinimumPressDuration(0.2);
        if (keyboard)
            QTest::keyPress(scene.view, Qt::Key_Space);
        else
            input::press(scene.view, {100, 100});
        QCOMPARE(recognizer.state(), GestureState::possible);
        // `began` has to come while the button or key is still down; nothing has been released
        // yet.
        QTRY_COMPARE(actions.states, std::vector<GestureState>{GestureState::began});
        // Repeats of a held key must neither start a second press nor end the first; the exact
        // list compared below would show either.
        if (keyboard) sendAutoRepeatSpace(scene.view);
        if (keyboard)
            QTest::keyRelease(scene.view, Qt::Key_Space);
        else
            input::release(scene.view, {104, 100});
        QCOMPARE(actions.states, (std::vector<GestureState>{GestureState::began, GestureState::ended}));
    }

    void longPressFailsWhenReleasedEarlyOrMoved_data() {
        QTest::addColumn<Input>("input");
        QTest::newRow("click") << Input::click;
        QTest::newRow("drag") << Input::drag;
    }
    void longPressFailsWhenReleasedEarlyOrMoved() {
        QFETCH(Input, input);
        Scene scene;
        Actions actions;
        LongPressGestureRecognizer recognizer(scene.view, actions.callback());
        // Longer than the click lasts, so that row fails by its early release; the drag row fails
        // by moving 60 points.
        recognizer.setMinimumPressDuration(0.5);
        scene.send(input);
        QCOMPARE(recognizer.state(), GestureState::failed);
        // 700 ms against a hold time of 500 ms: a timer left running after the failure would have
        // fired by then.
        QTest::qWait(700);  // past the hold time: a failed press must stay failed
        QVERIFY(actions.states.empty());
    }

    void swipe_data() {
        QTest::addColumn<Input>("input");
        QTest::addColumn<int>("lefts");
        QTest::addColumn<int>("rights");
        QTest::newRow("drag left") << Input::leftDrag << 1 << 0;
        QTest::newRow("drag right") << Input::rightDrag << 0 << 1;
        QTest::newRow("left arrow") << Input::leftKey << 1 << 0;
        QTest::newRow("right arrow") << Input::rightKey << 0 << 1;
        QTest::newRow("scroll left") << Input::leftScroll << 1 << 0;
        QTest::newRow("vertical drag") << Input::verticalDrag << 0 << 0;
        QTest::newRow("short drag") << Input::shortDrag << 0 << 0;
        QTest::newRow("slow drag") << Input::slowLeftDrag << 0 << 0;
        QTest::newRow("click") << Input::click << 0 << 0;
    }
    void swipe() {
        QFETCH(Input, input);
        QFETCH(int, lefts);
        QFETCH(int, rights);
        Scene scene;
        Actions left, right;
        // Both directions listen on the same view, so a row also proves that the opposite
        // recognizer stays silent.
        SwipeGestureRecognizer swipeLeft(scene.view, SwipeDirection::left, left.callback());
        SwipeGestureRecognizer swipeRight(scene.view, SwipeDirection::right, right.callback());
        scene.send(input);
        QCOMPARE(int(left.states.size()), lefts);
        QCOMPARE(int(right.states.size()), rights);
    }

    void shouldBeginFalseBlocksTheGesture_data() {
        QTest::addColumn<Input>("input");
        QTest::newRow("tap") << Input::click;
        QTest::newRow("swipe") << Input::leftDrag;
        QTest::newRow("swipe key") << Input::leftKey;
    }
    void shouldBeginFalseBlocksTheGesture() {
        QFETCH(Input, input);
        Scene scene;
        Actions actions;
        // Held through the base class, because the row decides between a tap and a swipe while the
        // checks below are shared.
        std::unique_ptr<GestureRecognizer> recognizer;
        if (input == Input::click)
            recognizer = std::make_unique<TapGestureRecognizer>(scene.view, actions.callback());
        else
            recognizer = std::make_unique<SwipeGestureRecognizer>(scene.view, SwipeDirection::left, actions.callback());
        int asked = 0;
        // The comma counts the question and then answers false, which refuses the gesture.
        recognizer->shouldBegin = [&](GestureRecognizer&) { return ++asked, false; };
        scene.send(input);
        // Exactly one question for one gesture, even though a drag is made of several events.
        QCOMPARE(asked, 1);
        QVERIFY(actions.states.empty());
        // A refused gesture ends as failed without the action hearing of it.
        QCOMPARE(recognizer->state(), GestureState::failed);
        // Once allowed, the same input is recognized.
        recognizer->shouldBegin = {};
        scene.send(input);
        QCOMPARE(actions.states, std::vector<GestureState>{GestureState::ended});
    }

    void disabledRecognizerIgnoresInput() {
        Scene scene;
        Actions actions;
        TapGestureRecognizer recognizer(scene.view, actions.callback());
        recognizer.setEnabled(false);
        scene.send(Input::click);
        // Tries the keyboard as well, since a tap can come from either the mouse or a key.
        scene.send(Input::space);
        QVERIFY(actions.states.empty());
    }
};

// Supplies main() with an application object, which the widgets above need before they can be
// created.
QTEST_MAIN(GestureTest)
#include "GestureTest.moc"
