// SPDX-License-Identifier: MIT
#include "platform/ui/Presentation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <deque>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux::ui::detail {
namespace {

// Shows and removes modal screens in a container laid over the window, one transition at a time.
// present() links the two controllers, places the presented one in a new PresentationContainer and
// calls runTransition(); dismiss() works out which screen goes and takes the same path back. The
// transition is run by the delegate's animator, by a fade, or completed at once, and its
// completion ends the appearance calls and then calls endRequest(). Only that clears
// g_transitioning, so an animator must complete its context or later requests stay queued.
constexpr double kFadeDuration = 0.25;
constexpr QSize kFormSheetSize(540, 620);
constexpr int kFormSheetMargin = 40;

// One transition at a time per application: a request made during one waits
// for it, as the screens cannot know what state a half-done one leaves.
bool g_transitioning = false;
// Taken in order of arrival. The requests hold QPointers, as their controllers may be deleted
// before their turn.
std::deque<std::function<void()>> g_waitingRequests;

void runNextRequest() {
    // Checked again here, since a completion run just before this call may have started a
    // transition of its own; the waiting request then stays in the queue.
    if (g_transitioning || g_waitingRequests.empty()) return;
    auto next = std::move(g_waitingRequests.front());
    g_waitingRequests.pop_front();
    next();
}

void endRequest(std::function<void()> completion) {
    g_transitioning = false;
    auto* app = QCoreApplication::instance();
    // Both calls are queued, so they run after the animator's callback has unwound, and in this
    // order: the caller's completion comes before the next waiting request.
    if (completion) QMetaObject::invokeMethod(app, std::move(completion), Qt::QueuedConnection);
    QMetaObject::invokeMethod(app, &runNextRequest, Qt::QueuedConnection);
}

void assertMainThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

}  // namespace

PresentationContainer::PresentationContainer(QWidget* window, ViewController* presented, ModalPresentationStyle style)
    : QWidget(window), window_(window), presented_(presented), style_(style) {
    setGeometry(window->rect());
    raise();
    window->installEventFilter(this);
    // Outside a transition, a container whose screen is destroyed removes itself; it would
    // otherwise go on covering the window.
    presentedGone_ = connect(presented, &QObject::destroyed, this, [this] {
        if (!transitioning_) deleteLater();
    });
}

PresentationContainer::~PresentationContainer() {
    // The presented screen is usually a child, deleted by ~QWidget after this
    // part of the container is gone and before Qt drops the connection itself.
    disconnect(presentedGone_);
    if (window_) window_->removeEventFilter(this);
}

QRect PresentationContainer::presentedFrame() const {
    if (style_ == ModalPresentationStyle::fullScreen) return rect();
    // A sheet is as big as its screen asks for, up to the standard sheet, and
    // keeps a margin of the window around it.
    QSize wanted = presented_ ? presented_->preferredContentSize() : QSize();
    if (!wanted.isValid()) wanted = kFormSheetSize;
    wanted = wanted.boundedTo(kFormSheetSize);
    // In a 500 by 800 container the standard 540 by 620 sheet becomes 420 by 620, placed at (40,
    // 90). A container narrower than both margins gives a width of 0, not a negative one.
    const QSize size(std::max(0, std::min(wanted.width(), width() - 2 * kFormSheetMargin)),
                     std::max(0, std::min(wanted.height(), height() - 2 * kFormSheetMargin)));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PresentationContainer::setTransition(std::unique_ptr<TransitionContext> context) {
    context_ = std::move(context);
    transitioning_ = true;
}

void PresentationContainer::endTransition() {
    // The context stays alive until the next transition: an animator may still
    // hold it while its completion unwinds.
    transitioning_ = false;
    // The frame is in container coordinates, so it is applied only while the screen is still the
    // container's child; an animator may have moved it elsewhere.
    if (presented_ && presented_->parentWidget() == this) presented_->setGeometry(presentedFrame());
}

bool PresentationContainer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        setGeometry(window_->rect());
        // Mid-transition the animator owns the frame; endTransition() fixes it.
        if (!transitioning_ && presented_ && presented_->parentWidget() == this) presented_->setGeometry(presentedFrame());
    }
    return QWidget::eventFilter(watched, event);
}

void PresentationContainer::paintEvent(QPaintEvent*) {
    if (style_ != ModalPresentationStyle::formSheet) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void Presentation::present(ViewController* presenting, ViewController* presented, bool animated,
                           std::function<void()> completion) {
    assertMainThread();
    Q_ASSERT(presenting && presented && presenting != presented);
    // Comes before any link is changed: a waiting request leaves both controllers as they are, and
    // whether the presenter is free is judged when its turn comes.
    if (g_transitioning) {
        QPointer<ViewController> from(presenting), to(presented);
        g_waitingRequests.push_back([from, to, animated, completion = std::move(completion)]() mutable {
            if (!to) return;
            if (!from) return to->deleteLater();
            present(from, to, animated, std::move(completion));
        });
        return;
    }
    if (presenting->presented_) {
        qWarning() << "ViewController::present: already presenting" << presenting->presented_->objectName()
                   << "- request dropped";
        // A dropped request also disposes of the screen it was to show, and its completion is not
        // called.
        presented->deleteLater();
        return;
    }
    // Set before any call into the controllers, so that a present() or dismiss() made while a view
    // loads or an appearance call runs is queued, not nested in this one.
    g_transitioning = true;
    // Presented screens cover the screen that presents them (or, for one
    // presented from a presented screen, the same area): a window's menu bar
    // and other chrome beside the root screen stay in reach.
    QWidget* window = presenting->container_ ? presenting->container_->parentWidget() : static_cast<QWidget*>(presenting);
    presented->presenting_ = presenting;
    presenting->presented_ = presented;
    auto* container = new PresentationContainer(window, presented, presented->presentationStyle_);
    presented->container_ = container;
    // Reparenting hides a QWidget, which is why the screen is shown explicitly below, once its
    // frame is set and its view loaded.
    presented->setParent(container);
    presented->setGeometry(container->presentedFrame());
    presented->loadViewIfNeeded();
    container->show();
    presented->show();

    // Each begin call here is matched by an end call in the completion, skipped for a controller
    // that has been deleted by then.
    presenting->beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);
    QPointer<ViewController> from(presenting), to(presented);
    runTransition(container, presenting, presented, true, animated, [from, to, completion = std::move(completion)]() mutable {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
        endRequest(std::move(completion));
    });
}

void Presentation::dismiss(ViewController* controller, bool animated, std::function<void()> completion) {
    assertMainThread();
    if (g_transitioning) {
        QPointer<ViewController> guard(controller);
        g_waitingRequests.push_back([guard, animated, completion = std::move(completion)]() mutable {
            if (guard) return dismiss(guard, animated, std::move(completion));
            if (completion) completion();
        });
        return;
    }
    // A controller that presents another dismisses that one; otherwise it is dismissed itself,
    // through its presenter. With A presenting B and B presenting C, dismissing B or C removes C,
    // and dismissing A removes both B and C.
    ViewController* presenting = controller->presented_ ? controller : controller->presenting_.data();
    if (!presenting || !presenting->presented_) {
        // Nothing to dismiss counts as done, and the completion still arrives through the event
        // loop, as it does after a transition.
        if (completion) QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(completion), Qt::QueuedConnection);
        return;
    }
    dismissPresented(presenting, animated, std::move(completion));
}

void Presentation::dismissPresented(ViewController* presenting, bool animated, std::function<void()> completion) {
    ViewController* presented = presenting->presented_;
    if (presented->presented_) removeWithoutTransition(presented->presented_);

    g_transitioning = true;
    presented->beginAppearanceTransition(false, animated);
    presenting->beginAppearanceTransition(true, animated);
    QPointer<ViewController> from(presented), to(presenting);
    QPointer<PresentationContainer> container(presented->container_);
    // The roles are swapped compared with present(): the presented screen is now the one left, and
    // its presenter the one returned to.
    runTransition(container, presented, presenting, false, animated,
                  [from, to, container, completion = std::move(completion)]() mutable {
                      if (from) from->endAppearanceTransition();
                      if (to) {
                          // Cleared before the appearance call, so a handler there already sees
                          // that nothing is presented. A present() it makes still waits, because
                          // endRequest() comes last.
                          to->presented_ = nullptr;
                          to->endAppearanceTransition();
                      }
                      if (container) {
                          // Hidden at once, as deleteLater() takes effect only when control is
                          // back in the event loop.
                          container->hide();
                          container->deleteLater();
                      }
                      if (from) from->deleteLater();  // also when an animator moved it out of the container
                      endRequest(std::move(completion));
                  });
}

void Presentation::removeWithoutTransition(ViewController* presented) {
    // Goes to the top of the stack first, so each screen is removed before the one that presents
    // it.
    if (presented->presented_) removeWithoutTransition(presented->presented_);
    presented->beginAppearanceTransition(false, false);
    presented->endAppearanceTransition();
    if (presented->presenting_) presented->presenting_->presented_ = nullptr;
    if (presented->container_) {
        presented->container_->hide();
        presented->container_->deleteLater();
    }
    presented->deleteLater();
}

void Presentation::runTransition(PresentationContainer* container, ViewController* from, ViewController* to, bool presenting,
                                 bool animated, std::function<void()> done) {
    // In both directions the delegate asked is that of the screen being shown or removed, not that
    // of the one beneath.
    ViewController* presented = presenting ? to : from;
    AnimatedTransitioning* animator = nullptr;
    if (animated && presented->transitioningDelegate_) {
        auto* delegate = presented->transitioningDelegate_;
        animator =
            presenting ? delegate->animationControllerForPresented(to, from) : delegate->animationControllerForDismissed(from);
    }

    QPointer<PresentationContainer> guard(container);
    // A screen in this container ends at its presented frame. Another one keeps its current place,
    // mapped through the window into the container's coordinates, which are the ones an animator
    // works in.
    auto finalFrame = [guard](ViewController* controller) -> QRect {
        if (!guard) return {};
        if (controller->container_ == guard) return guard->presentedFrame();
        QWidget* window = guard->parentWidget();
        return QRect(guard->mapFrom(window, controller->mapTo(window, QPoint(0, 0))), controller->size());
    };
    auto onComplete = [guard, done = std::move(done)](bool) {
        // Ended first, so the container has left its transition state and set the final frame
        // before the controllers hear that the change is over.
        if (guard) guard->endTransition();
        done();
    };
    auto context =
        std::make_unique<TransitionContext>(container, from, to, presenting, std::move(finalFrame), std::move(onComplete));
    // Taken before the move: the container owns the context from the next line on, and the pointer
    // holds until another transition replaces it or the container is deleted.
    TransitionContext* transition = context.get();
    container->setTransition(std::move(context));

    if (animator) return animator->animateTransition(*transition);
    if (!animated) return transition->completeTransition(true);

    // The screen is already showing, so it is made invisible before the fade raises it to 1. This
    // fade also serves when the delegate returns no animator.
    if (presenting) setAlpha(presented, 0.0);
    QPointer<ViewController> faded(presented);
    animate(
        kFadeDuration, 0,
        [faded, presenting](Animator& animator) {
            if (faded) animator.set(faded, "alpha", presenting ? 1.0 : 0.0);
        },
        [guard, transition](bool) {
            // The context lives in the container, so this check also tells whether the raw pointer
            // may still be used.
            if (guard) transition->completeTransition(true);
        });
}

}  // namespace brimlux::ui::detail
