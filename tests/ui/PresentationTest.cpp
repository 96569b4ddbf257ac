// SPDX-License-Identifier: MIT
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewProperties.h"

using namespace brimlux::ui;

namespace {

/// Writes every life-cycle call into a shared log, prefixed by its name.
class RecordingController : public ViewController {
public:
    // The log is kept by reference and must outlive the controller, so tests declare it before any
    // controller. The name doubles as the title, which the window title checks depend on.
    RecordingController(QString name, QStringList& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    // The layout makes the label follow the controller's width. The resize test reads that width
    // to see whether layout has already run.
    void setupView() override {
        auto* layout = new QVBoxLayout(this);
        content = new QLabel(name_, this);
        layout->addWidget(content);
    }
    void viewDidLoad() override { log_ << name_ + ".didLoad"; }
    void viewWillAppear(bool animated) override { log_ << name_ + ".willAppear" + flag(animated); }
    void viewDidAppear(bool animated) override { log_ << name_ + ".didAppear" + flag(animated); }
    void viewWillDisappear(bool animated) override { log_ << name_ + ".willDisappear" + flag(animated); }
    void viewDidDisappear(bool animated) override { log_ << name_ + ".didDisappear" + flag(animated); }
    void didReceiveMemoryWarning() override { log_ << name_ + ".memoryWarning"; }
    // Leaves three entries per size change: the announcement at once, one from the block run
    // alongside, and one when the transition is done.
    void viewWillTransitionToSize(QSize size, TransitionCoordinator& coordinator) override {
        log_ << QString("%1.willTransitionTo %2x%3").arg(name_).arg(size.width()).arg(size.height());
        coordinator.animateAlongsideTransition(
            [this] { log_ << QString("%1.alongside content %2").arg(name_).arg(content->width()); },
            [this] { log_ << name_ + ".transitionDone"; });
    }

    // Null until `setupView` has run, so it can't be read before the view is loaded.
    QLabel* content = nullptr;

private:
    // Gives "root.willAppear(animated)" or plain "root.willAppear", so the expected lists check
    // the flag along with the order.
    static QString flag(bool animated) { return animated ? "(animated)" : ""; }
    QString name_;
    QStringList& log_;
};

/// Slides the presented controller in with a spring and records what the context told it.
class RecordingAnimator : public TransitioningDelegate, public AnimatedTransitioning {
public:
    explicit RecordingAnimator(QStringList& log) : log_(log) {}
    // One object is both delegate and animator, so it returns itself. It notes which question was
    // asked, to compare with what the context says later.
    AnimatedTransitioning* animationControllerForPresented(ViewController*, ViewController*) override {
        presenting_ = true;
        return this;
    }
    AnimatedTransitioning* animationControllerForDismissed(ViewController*) override {
        presenting_ = false;
        return this;
    }
    // Kept very short, as the tests wait for the end in real time.
    double transitionDuration(TransitionContext&) override { return 0.05; }
    void animateTransition(TransitionContext& context) override {
        log_ << QString("animator.%1").arg(context.isPresenting() ? "present" : "dismiss");
        QWidget* container = context.containerView();
        // The null check comes first so that a missing container gives false instead of a crash.
        containerCoversWindow = container && container->geometry() == container->window()->rect();
        sawExpectedControllers = presenting_ == context.isPresenting();
        // The controller that moves is the incoming one when presenting and the outgoing one when
        // dismissing; the other stays where it is.
        ViewController* moving = context.isPresenting() ? context.toViewController() : context.fromViewController();
        const QRect rest = context.finalFrame(moving);
        // One full height below the resting place. In a 400 x 300 window that is y 300, just out
        // of sight.
        const QRect away = rest.translated(0, rest.height());
        // Set before the animation starts, so the slide begins from below. When dismissing, the
        // controller is already at rest and needs no starting place.
        if (context.isPresenting()) moving->setGeometry(away);
        animateWithSpring(
            transitionDuration(context), 0, 0.75, 0.3,
            [&](Animator& a) { a.set(moving, "geometry", context.isPresenting() ? rest : away); },
            [this, &context](bool finished) {
                // Logged before the context is told, because completing the transition leads to
                // the `didDisappear` and `didAppear` entries that are expected after it.
                log_ << "animator.complete";
                // This ends the transition. The context is captured by reference and has to stay
                // valid up to this call, and nothing here touches it afterwards.
                context.completeTransition(finished);
            });
    }

    // Both flags describe the latest transition, as each one overwrites them.
    bool containerCoversWindow = false;
    bool sawExpectedControllers = false;

private:
    QStringList& log_;
    bool presenting_ = false;
};

// The ways to present that the life-cycle test compares: the recording animator, the built-in
// animation, and no animation.
enum class Transition { customAnimator, defaultFade, none };

}  // namespace

Q_DECLARE_METATYPE(Transition)

class PresentationTest : public QObject {
    Q_OBJECT
private slots:
    void rootControllerLoadsAndAppearsWithItsWindow() {
        QStringList log;
        RecordingController root("root", log);
        root.resize(300, 200);
        // Creating and resizing the controller must not load its view. Showing it does.
        QVERIFY(!root.isViewLoaded());
        root.show();
        // Compares the whole log, so an additional or repeated call fails as well. None of the
        // entries carries the animated flag.
        QTRY_COMPARE(log, QStringList({"root.didLoad", "root.willAppear", "root.didAppear"}));
        QCOMPARE(root.windowTitle(), QString("root"));
        root.hide();
        // Skips the three entries checked above. Hiding reports at once, so there is no waiting
        // here.
        QCOMPARE(log.mid(3), QStringList({"root.willDisappear", "root.didDisappear"}));
    }

    void presentAndDismissRunLifeCycleInOrder_data() {
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<bool>("animated");
        QTest::newRow("custom animator") << Transition::customAnimator << true;
        QTest::newRow("default fade") << Transition::defaultFade << true;
        QTest::newRow("not animated") << Transition::none << false;
    }
    void presentAndDismissRunLifeCycleInOrder() {
        QFETCH(Transition, transition);
        QFETCH(bool, animated);
        QStringList log;
        // Declared before `root`, so it is still alive while the controllers that use it are being
        // destroyed.
        RecordingAnimator animator(log);
        RecordingController root("root", log);
        root.resize(400, 300);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QTRY_VERIFY(root.isAppeared());
        // Drops the entries from the root's own first appearance, so that the lists below start
        // with the presentation.
        log.clear();

        auto* editor = new RecordingController("editor", log);
        // Turns null when the editor is deleted, which makes the deletion visible to the test.
        QPointer<RecordingController> editorAlive(editor);
        if (transition == Transition::customAnimator) editor->setTransitioningDelegate(&animator);
        const QString a = animated ? "(animated)" : "";
        root.present(editor, animated, [&] { log << "presented"; });
        // Both links are checked right after the call: they are set at the start and don't wait
        // for the animation.
        QCOMPARE(root.presentedViewController(), editor);
        QCOMPARE(editor->presentingViewController(), &root);
        QTRY_VERIFY(log.contains("presented"));
        // The leaving controller hears first, in the `will` pair and again in the `did` pair, with
        // the animator's entries in between. The completion block runs after all of them.
        QStringList expected{"editor.didLoad", "root.willDisappear" + a, "editor.willAppear" + a};
        if (transition == Transition::customAnimator)
            expected << "animator.present"
                     << "animator.complete";
        expected << "root.didDisappear" + a << "editor.didAppear" + a << "presented";
        QCOMPARE(log, expected);
        QCOMPARE(editor->geometry(), root.rect());
        QVERIFY(editor->isVisible());
        // The default fade has to finish at full opacity, not close to it.
        QCOMPARE(alpha(editor), 1.0);
        QCOMPARE(root.windowTitle(), QString("editor"));
        if (transition == Transition::customAnimator) {
            QVERIFY(animator.containerCoversWindow);
            QVERIFY(animator.sawExpectedControllers);
        }

        log.clear();
        // Called on the presented controller itself. The test of overlapping requests below calls
        // it on the presenting one.
        editor->dismiss(animated, [&] { log << "dismissed"; });
        QTRY_VERIFY(log.contains("dismissed"));
        expected = QStringList{"editor.willDisappear" + a, "root.willAppear" + a};
        if (transition == Transition::customAnimator)
            expected << "animator.dismiss"
                     << "animator.complete";
        // The roles are now swapped: the editor leaves and the root comes back, in the same
        // pattern as before.
        expected << "editor.didDisappear" + a << "root.didAppear" + a << "dismissed";
        QCOMPARE(log, expected);
        QCOMPARE(root.presentedViewController(), nullptr);
        // Polled because the deletion may come after the completion block has run.
        QTRY_VERIFY(!editorAlive);  // owned by the presentation, deleted after it
        QCOMPARE(root.windowTitle(), QString("root"));
    }

    void requestsDuringATransitionWaitForIt() {
        QStringList log;
        RecordingController root("root", log);
        root.resize(300, 200);
        root.show();
        QTRY_VERIFY(root.isAppeared());
        auto* sheet = new RecordingController("sheet", log);
        sheet->setModalPresentationStyle(ModalPresentationStyle::formSheet);
        root.present(sheet, true, [&] { log << "presented"; });
        // Asked for while the sheet is still coming in, directly after `present` and without
        // returning to the event loop.
        root.dismiss(true, [&] { log << "dismissed"; });
        QVERIFY(root.presentedViewController());  // the dismissal waits for the fade in
        QTRY_VERIFY(log.contains("dismissed"));
        // A missing `willDisappear` entry has index -1 and fails this check too, so the sheet must
        // really have gone through its own dismissal.
        QVERIFY(log.indexOf("presented") < log.indexOf("sheet.willDisappear(animated)"));
        QCOMPARE(root.presentedViewController(), nullptr);
    }

    void memoryWarningReachesEveryController() {
        QStringList log;
        RecordingController root("root", log);
        // Declared after `root`, so it is destroyed first and leaves its parent. In the other
        // order the parent would try to delete an object on the stack.
        RecordingController child("child", log);
        child.setParent(&root);
        // Neither controller has been shown, so the warning doesn't depend on a loaded or visible
        // view.
        broadcastMemoryWarning();
        // The order in which controllers are reached is left open, so the entries are sorted
        // before comparing.
        log.sort();
        QCOMPARE(log, QStringList({"child.memoryWarning", "root.memoryWarning"}));
    }

    void windowResizeReachesRootAndPresentedControllers() {
        QStringList log;
        RecordingController root("root", log);
        root.resize(400, 300);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QTRY_VERIFY(root.isAppeared());
        auto* sheet = new RecordingController("sheet", log);
        sheet->setModalPresentationStyle(ModalPresentationStyle::formSheet);
        // Not animated, and the log is cleared once the sheet has appeared, so what follows comes
        // from the resize.
        root.present(sheet, false);
        QTRY_VERIFY(sheet->isAppeared());
        log.clear();

        // Grows the window from 400 x 300, too small for the full sheet, to a size with room for
        // all of it.
        root.resize(700, 800);
        QTRY_VERIFY(log.contains("root.willTransitionTo 700x800"));
        // The alongside entry ends in a width, so a pattern is used to find it.
        QVERIFY(log.indexOf("root.transitionDone") > log.indexOf(QRegularExpression("root.alongside.*")));
        // The layout has already resized the content when the alongside block runs.
        QVERIFY(log.contains(QString("root.alongside content %1").arg(root.content->width())));
        // The form sheet stays centred and takes its size from the window.
        const QRect card = sheet->geometry();
        QCOMPARE(card.center(), QRect(0, 0, 700, 800).center());
        // The sheet keeps its standard size in the larger window: with 540 x 620 in 700 x 800
        // there are 80 points free at the sides and 90 above and below.
        QCOMPARE(card.size(), QSize(540, 620));
        // The sheet is told the size it will have itself, not the size of the window.
        QVERIFY(log.contains("sheet.willTransitionTo 540x620"));
    }

    void formSheetTakesItsPreferredSizeUpToTheStandardSheet_data() {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("shown");
        // An invalid size stands for no preference and leads to the standard sheet.
        QTest::newRow("none") << QSize() << QSize(540, 620);
        QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
        // Both sides are limited: 900 becomes 540 in width and 620 in height. The smaller size in
        // the row above is kept as it is.
        QTest::newRow("too big") << QSize(900, 900) << QSize(540, 620);
    }
    void formSheetTakesItsPreferredSizeUpToTheStandardSheet() {
        QFETCH(QSize, preferred);
        QFETCH(QSize, shown);
        ViewController root;
        // Larger than the standard sheet both ways, so the window isn't what limits the size.
        root.resize(700, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto* sheet = new ViewController;
        sheet->setModalPresentationStyle(ModalPresentationStyle::formSheet);
        // Given before presenting, so the first layout of the sheet can already use it.
        sheet->setPreferredContentSize(preferred);
        root.present(sheet, false);
        QTRY_VERIFY(sheet->isAppeared());
        QCOMPARE(sheet->size(), shown);
        // Checked for each size, since a smaller sheet needs another position to stay centred: 300
        // x 200 sits at (200, 300).
        QCOMPARE(sheet->geometry().center(), QRect(0, 0, 700, 800).center());
    }
};

QTEST_MAIN(PresentationTest)
#include "PresentationTest.moc"
