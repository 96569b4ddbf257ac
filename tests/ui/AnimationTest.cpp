// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewProperties.h"

using namespace brimlux::ui;

/// A property that remembers every value it was given.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel)
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
    Q_PROPERTY(QRect frame READ frame WRITE setFrame)
public:
    double level() const { return level_; }
    void setLevel(double level) {
        level_ = level;
        history.push_back(level);
    }
    QColor colour() const { return colour_; }
    void setColour(QColor colour) { colour_ = colour; }
    QRect frame() const { return frame_; }
    void setFrame(QRect frame) { frame_ = frame; }

    // Each level passed to the setter, in order, so a test can check the path taken and not just
    // the end. Colour and frame keep only their latest value.
    std::vector<double> history;

private:
    double level_ = 0.0;
    QColor colour_ = Qt::black;
    QRect frame_{0, 0, 10, 10};
};

/// Records the completions of an animation.
struct Completions {
    std::vector<bool> results;
    // The callback holds a pointer to this object, so the object has to outlive the animation it
    // is given to.
    std::function<void(bool)> callback() {
        return [this](bool finished) { results.push_back(finished); };
    }
};

// Checks the spring functions by direct calls, and the animations by starting them and letting
// time pass. The QTRY macros keep the event loop running while they wait, whereas a plain QCOMPARE
// straight after a call sees the state before any further events are handled.
class AnimationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so a row that switches
    // animations off can't affect the next one.
    void init() { setAnimationsEnabled(true); }

    void springShape_data() {
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("bouncy") << 0.2 << 0.0 << true;
        QTest::newRow("editor zoom") << 0.75 << 0.3 << true;
        QTest::newRow("critical") << 1.0 << 0.0 << false;
        QTest::newRow("overdamped") << 2.0 << 0.0 << false;
    }
    void springShape() {
        QFETCH(double, damping);
        QFETCH(double, velocity);
        QFETCH(bool, overshoots);
        const double duration = 0.3;
        QCOMPARE(springValue(0.0, damping, velocity, duration), 0.0);
        const double settled = springSettlingTime(damping, velocity, duration);
        double highest = 0.0;
        // Samples the curve every millisecond up to its settling time. The curve runs from 0 to 1,
        // so a peak above 1.01 counts as an overshoot of more than one percent.
        for (double t = 0.0; t <= settled; t += 0.001) highest = std::max(highest, springValue(t, damping, velocity, duration));
        QCOMPARE(highest > 1.01, overshoots);
        if (!overshoots) QVERIFY(highest <= 1.0 + 1e-9);
        // Settled means within 0.001 of the end for good, so later times are sampled too: a spring
        // still ringing could pass at one instant and stray again.
        for (double t : {settled, settled + 0.1, settled + 2.0})
            QVERIFY2(std::abs(springValue(t, damping, velocity, duration) - 1.0) <= 0.001, qPrintable(QString::number(t)));
        // Lighter damping rings for longer.
        if (damping < 0.5) QVERIFY(settled > springSettlingTime(1.0, velocity, duration));
        // A spring given the time of its whole movement settles in that time.
        const double stiffness = springDurationSettlingIn(duration, damping, velocity);
        // This is the inverse of springSettlingTime: the result goes back in as the duration
        // argument and must settle at 0.3 s, give or take 4 ms. It has to be below 0.3, because a
        // spring goes on moving after its nominal duration.
        QVERIFY(stiffness < duration);
        QVERIFY2(std::abs(springSettlingTime(damping, velocity, stiffness) - duration) < 0.004,
                 qPrintable(QString::number(stiffness)));
    }

    void springAnimationOvershootsOnlyWhenUnderdamped_data() {
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("0.2") << 0.2 << true;
        QTest::newRow("1.0") << 1.0 << false;
    }
    void springAnimationOvershootsOnlyWhenUnderdamped() {
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        Probe probe;
        Completions done;
        animateWithSpring(
            0.1, 0, damping, 0, [&](Animator& a) { a.set(&probe, "level", 100.0); }, done.callback());
        // Comparing the whole vector checks both that the animation finished and that it reported
        // so exactly once.
        QTRY_COMPARE(done.results, std::vector<bool>{true});
        QCOMPARE(probe.level(), 100.0);
        const double highest = *std::max_element(probe.history.begin(), probe.history.end());
        // The value travels from 0 to 100, so 100.5 is half a percent past the end. The critically
        // damped row must not pass 100 at all.
        QCOMPARE(highest > 100.5, overshoots);
        QVERIFY(highest <= 100.0 || overshoots);
        // Nothing jumps at the end: the last step before the end value is small.
        QVERIFY(probe.history.size() >= 3);
        // The size check above keeps this unsigned index from wrapping. The entry before last
        // shows how far the final write had to move the value.
        QVERIFY(std::abs(probe.history[probe.history.size() - 2] - 100.0) < 2.0);
    }

    void blockAnimationReachesEndAndCompletesOnce_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("end");
        QTest::newRow("number") << QByteArray("level") << QVariant(42.0);
        QTest::newRow("colour") << QByteArray("colour") << QVariant(QColor(200, 100, 50));
        QTest::newRow("rect") << QByteArray("frame") << QVariant(QRect(30, 40, 50, 60));
    }
    void blockAnimationReachesEndAndCompletesOnce() {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, end);
        Probe probe;
        Completions done;
        animate(
            0.08, 0, [&](Animator& a) { a.set(&probe, property.constData(), end); }, done.callback());
        // Read before any events are handled: an animation with a duration must not put the end
        // value in place at once.
        QVERIFY(probe.property(property.constData()) != end);
        QTRY_COMPARE(done.results.size(), size_t(1));
        QCOMPARE(done.results.front(), true);
        QCOMPARE(probe.property(property.constData()), end);
        // Gives a wrongly repeated completion a chance to arrive before the count is checked
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(done.results.size(), size_t(1));
    }

    void widgetPropertiesAnimate() {
        QWidget widget;
        widget.setGeometry(0, 0, 100, 100);
        Completions done;
        animate(
            0.05, 0,
            [&](Animator& a) {
                a.set(&widget, "alpha", 0.25);
                a.set(&widget, "scale", 1.5);
                a.set(&widget, "geometry", QRect(10, 20, 30, 40));
            },
            done.callback());
        // The three properties belong to one block, so they share a single completion.
        QTRY_COMPARE(done.results, std::vector<bool>{true});
        QCOMPARE(alpha(&widget), 0.25);
        QCOMPARE(scale(&widget), 1.5);
        QCOMPARE(widget.geometry(), QRect(10, 20, 30, 40));
    }

    void newerAnimationReplacesOlder() {
        Probe probe;
        Completions first, second;
        // Thirty seconds is far longer than the test waits, so this animation can't finish by
        // itself and its completion can only come from being replaced.
        animate(
            30.0, 0, [&](Animator& a) { a.set(&probe, "level", 1000.0); }, first.callback());
        QTRY_VERIFY(probe.level() > 0.0);
        animate(
            0.05, 0, [&](Animator& a) { a.set(&probe, "level", -5.0); }, second.callback());
        QTRY_COMPARE(second.results, std::vector<bool>{true});
        // Checked without waiting: the replaced animation must have reported false by the time the
        // newer one completes.
        QCOMPARE(first.results, std::vector<bool>{false});
        QCOMPARE(probe.level(), -5.0);
    }

    void destroyedTargetCancelsItsAnimation() {
        auto probe = std::make_unique<Probe>();
        Probe survivor;
        Completions done;
        animate(
            0.2, 0,
            [&](Animator& a) {
                a.set(probe.get(), "level", 10.0);
                a.set(&survivor, "level", 10.0);
            },
            done.callback());
        // Waits until the value moves, so that the target is destroyed in the middle of a running
        // animation.
        QTRY_VERIFY(probe->level() > 0.0);
        probe.reset();
        // Losing one target makes the shared completion report false, yet the other target still
        // runs to its end value.
        QTRY_COMPARE(done.results, std::vector<bool>{false});
        QCOMPARE(survivor.level(), 10.0);
    }

    void delayedAnimationsStartInOrder() {
        Probe early, late;
        std::vector<QString> order;
        // The longer delay is started first, so the completions come in the expected order only if
        // the delays decide it and not the order of the calls.
        animate(
            0.05, 0.6, [&](Animator& a) { a.set(&late, "level", 1.0); }, [&](bool) { order.push_back("late"); });
        animate(
            0.05, 0.2, [&](Animator& a) { a.set(&early, "level", 1.0); }, [&](bool) { order.push_back("early"); });
        QCoreApplication::processEvents();
        // Neither delay has passed yet, so handling events must leave both values untouched.
        QCOMPARE(early.level(), 0.0);
        QCOMPARE(late.level(), 0.0);
        QTRY_VERIFY(!order.empty());
        QCOMPARE(order.front(), QString("early"));
        QCOMPARE(early.level(), 1.0);
        QTRY_COMPARE(order.size(), size_t(2));
        QCOMPARE(late.level(), 1.0);
    }

    void keyframesRunInSequence() {
        Probe probe;
        probe.setLevel(1.0);
        probe.history.clear();
        Probe follower;
        Completions done;
        animateKeyframes(
            0.3, 0,
            [&](KeyframeAnimator& k) {
                // Start and length are fractions of the 0.3 s total, so this keyframe covers 0.15
                // s to 0.3 s. It is added before the one starting at 0, which shows that start
                // times set the sequence.
                k.add(0.5, 0.5, [&](Animator& a) {
                    a.set(&probe, "level", 0.8);
                    a.set(&follower, "level", 5.0);
                });
                k.add(0.0, 0.5, [&](Animator& a) { a.set(&probe, "level", 0.2); });
            },
            done.callback());
        QTRY_COMPARE(done.results, std::vector<bool>{true});
        QCOMPARE(probe.level(), 0.8);
        QCOMPARE(follower.level(), 5.0);
        // Down to 0.2 first, then up to 0.8, never beyond either.
        const auto& h = probe.history;
        // An exact match is needed, so the first keyframe has to write its end value itself and
        // not merely come close to it.
        const auto lowest = std::find(h.begin(), h.end(), 0.2);
        QVERIFY(lowest != h.end());
        // The 0.2 entry belongs to both ranges: a history of 0.9, 0.5, 0.2, 0.4, 0.8 passes, while
        // a dip below 0.2 or a step back on the way up fails.
        QVERIFY(std::is_sorted(h.begin(), lowest + 1, std::greater<>()));
        QVERIFY(std::is_sorted(lowest, h.end()));
        // The follower's keyframe starts when the first one has ended.
        QVERIFY(follower.history.size() >= 2);
        // A first write below 5 means the follower moved gradually and did not jump to its end.
        QVERIFY(follower.history.front() < 5.0);
    }

    void instantAnimationsStillCompleteLater_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("duration");
        QTest::newRow("zero duration") << true << 0.0;
        QTest::newRow("animations disabled") << false << 5.0;
    }
    void instantAnimationsStillCompleteLater() {
        QFETCH(bool, enabled);
        QFETCH(double, duration);
        setAnimationsEnabled(enabled);
        Probe probe;
        Completions done;
        animate(
            duration, 0, [&](Animator& a) { a.set(&probe, "level", 3.0); }, done.callback());
        // The value is in place when the call returns, but the completion still waits for the
        // event loop, so a caller's code after the call runs before its callback in both rows.
        QCOMPARE(probe.level(), 3.0);
        QVERIFY(done.results.empty());
        QTRY_COMPARE(done.results, std::vector<bool>{true});
    }

    void animatedWidgetLetsInputThroughUnlessAllowed_data() {
        QTest::addColumn<bool>("allowUserInteraction");
        QTest::newRow("blocked") << false;
        QTest::newRow("allowed") << true;
    }
    void animatedWidgetLetsInputThroughUnlessAllowed() {
        QFETCH(bool, allowUserInteraction);
        QWidget widget;
        Completions done;
        AnimationOptions options;
        options.allowUserInteraction = allowUserInteraction;
        animate(
            0.05, 0, [&](Animator& a) { a.set(&widget, "pos", QPoint(5, 5)); }, done.callback(), options);
        // Qt passes mouse events through a widget with this attribute to whatever lies beneath. It
        // must be set as soon as the call returns, and cleared by the time the completion has run.
        QCOMPARE(widget.testAttribute(Qt::WA_TransparentForMouseEvents), !allowUserInteraction);
        QTRY_COMPARE(done.results.size(), size_t(1));
        QVERIFY(!widget.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

// Supplies main with an application object, which the widget tests need. The moc output is
// included below because the Q_OBJECT classes are defined in a source file and not in a header.
QTEST_MAIN(AnimationTest)
#include "AnimationTest.moc"
