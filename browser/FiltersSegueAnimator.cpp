// SPDX-License-Identifier: MIT
#include "browser/FiltersSegueAnimator.h"

#include <QLayout>

#include "editor/FiltersViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {
namespace {

/// `frame`, given in `view`'s coordinates, in the container's. Both lie in one
/// window; the container covers it, which the browser's root view may not.
QRectF inContainer(const QWidget* container, const QWidget* view, QRectF frame) {
    if (!container || !view) return frame;
    const QWidget* window = container->window();
    return QRectF(container->mapFrom(window, view->mapTo(window, frame.topLeft())), frame.size());
}

/// Back out of the container, hidden, still the animator's.
void land(ui::ImageView* view) {
    if (!view) return;
    view->hide();
    view->setParent(nullptr);
}

void fly(ui::ImageView* view, QWidget* container) {
    view->setParent(container);
    ui::setAlpha(view, 1);
    view->show();
    view->raise();
}

void fade(FiltersViewController* editor, double alpha, double duration, std::function<void(bool)> completion = {}) {
    QPointer<FiltersViewController> target(editor);
    QPointer<QWidget> panel(editor->filtersPanelView());
    ui::animate(
        duration, 0,
        [target, panel, alpha](ui::Animator& animator) {
            if (panel) animator.set(panel, "alpha", alpha);
            if (target) animator.set(target, "alpha", alpha);
        },
        std::move(completion));
}

/// Completes the transition after `before`, unless its container has gone.
std::function<void(bool)> completing(ui::TransitionContext& context, std::function<void()> before) {
    QPointer<QWidget> container(context.containerView());
    ui::TransitionContext* transition = &context;
    return [container, transition, before = std::move(before)](bool) {
        before();
        if (container) transition->completeTransition(true);
    };
}

/// Springs the fly-in view to `end`; once it is there, finished or not, it
/// leaves the container and `completion` runs.
void springTo(ui::ImageView* view, QRect end, std::function<void(bool)> completion) {
    QPointer<ui::ImageView> flying(view);
    // The whole flight takes the transition's time, as the editor's photo
    // appears when it lands.
    static const double stiffness = ui::springDurationSettlingIn(
        FiltersSegueAnimator::kDuration, FiltersSegueAnimator::kSpringDamping, FiltersSegueAnimator::kSpringVelocity);
    ui::animateWithSpring(
        stiffness, 0, FiltersSegueAnimator::kSpringDamping, FiltersSegueAnimator::kSpringVelocity,
        [flying, end](ui::Animator& animator) {
            if (flying) animator.set(flying, "geometry", end);
        },
        [flying, completion = std::move(completion)](bool finished) {
            land(flying);
            completion(finished);
        });
}

}  // namespace

FiltersSegueAnimator::~FiltersSegueAnimator() { setPickerImageView(nullptr); }

void FiltersSegueAnimator::setPickerImageView(ui::ImageView* view) {
    if (pickerImageView_ == view) return;
    if (ui::ImageView* old = pickerImageView_) {
        // One still flying belongs to its container until the flight ends.
        if (old->parent())
            old->deleteLater();
        else
            delete old;
    }
    pickerImageView_ = view;
}

ui::AnimatedTransitioning* FiltersSegueAnimator::animationControllerForPresented(ui::ViewController*, ui::ViewController*) {
    presenting = true;
    return this;
}

ui::AnimatedTransitioning* FiltersSegueAnimator::animationControllerForDismissed(ui::ViewController*) {
    presenting = false;
    return this;
}

double FiltersSegueAnimator::transitionDuration(ui::TransitionContext&) { return kDuration; }

void FiltersSegueAnimator::animateTransition(ui::TransitionContext& context) {
    if (presenting)
        animatePresentation(context);
    else
        animateDismissal(context);
}

QRectF FiltersSegueAnimator::landingFrame(QRectF photoBox, QSizeF imageSize, double scale) {
    const QSizeF points = imageSize / scale;
    return QRectF(photoBox.x() + (photoBox.width() - points.width()) / 2,
                  photoBox.y() + (photoBox.height() - points.height()) / 2, points.width(), points.height());
}

void FiltersSegueAnimator::animatePresentation(ui::TransitionContext& context) {
    auto* editor = qobject_cast<FiltersViewController*>(context.toViewController());
    QWidget* container = context.containerView();
    Q_ASSERT_X(editor, "FiltersSegueAnimator", "the presented screen is not the editor");
    if (!editor || !container) return context.completeTransition(true);
    // Its subviews at their final frames: the photo box is measured below.
    editor->loadViewIfNeeded();
    if (QLayout* layout = editor->layout()) layout->activate();

    ui::setAlpha(editor, 0);
    QPointer<QWidget> photoView(editor->photoImageView());
    auto showPhoto = [photoView] {
        if (photoView) photoView->show();
    };
    ui::ImageView* view = pickerImageView_;
    if (!view || !imageSize || !originalPhotoFrame) {
        showPhoto();
        fade(editor, 1, kDuration, completing(context, [] {}));
        return;
    }

    view->setGeometry(inContainer(container, context.fromViewController(), *originalPhotoFrame).toRect());
    fly(view, container);
    editor->stackUnder(view);
    // The fly-in view stands in for the editor's photo until it has landed.
    if (editor->photoImageView()) editor->photoImageView()->hide();
    QWidget* photoBox = editor->photoZoomScrollView();
    const QRectF box =
        photoBox ? inContainer(container, photoBox, QRectF(QPointF(), QSizeF(photoBox->size()))) : QRectF(container->rect());
    const QRect end = landingFrame(box, *imageSize, container->devicePixelRatioF()).toRect();

    fade(editor, 1, kFadeDuration);
    springTo(view, end, completing(context, showPhoto));
}

void FiltersSegueAnimator::animateDismissal(ui::TransitionContext& context) {
    auto* editor = qobject_cast<FiltersViewController*>(context.fromViewController());
    QWidget* container = context.containerView();
    Q_ASSERT_X(editor, "FiltersSegueAnimator", "the dismissed screen is not the editor");
    if (!editor || !container) return context.completeTransition(true);

    QPointer<FiltersViewController> leaving(editor);
    auto removeEditor = [leaving] {
        if (leaving) leaving->hide();
    };
    ui::ImageView* view = pickerImageView_;
    if (!view || !originalPhotoFrame) {
        fade(editor, 0, kDuration, completing(context, removeEditor));
        return;
    }

    // A widget never draws outside its frame: the shrinking photo is clipped as it is.
    fly(view, container);
    if (editor->photoImageView()) editor->photoImageView()->hide();
    std::optional<QRectF> target = currentPhotoFrame ? currentPhotoFrame() : std::nullopt;
    const QRect end = inContainer(container, context.toViewController(), target.value_or(*originalPhotoFrame)).toRect();

    fade(editor, 0, kFadeDuration);
    springTo(view, end, completing(context, removeEditor));
}

}  // namespace brimlux
