// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

#include "platform/ui/ImageView.h"
#include "platform/ui/Transitioning.h"

namespace brimlux {

/// The zoom between the photo grid and the editor: the tapped photo grows from
/// its cell to its place in the editor while the editor fades in, and shrinks
/// back into the grid while the editor fades out. The browser keeps one for
/// its whole life and fills it in before each presentation.
///
/// Without a fly-in view (a photo opened from a file) both directions only fade.
class FiltersSegueAnimator final : public ui::TransitioningDelegate, public ui::AnimatedTransitioning {
public:
    static constexpr double kDuration = 0.3;
    static constexpr double kFadeDuration = 0.15;
    static constexpr double kSpringDamping = 0.75;
    static constexpr double kSpringVelocity = 0.3;

    FiltersSegueAnimator() = default;
    ~FiltersSegueAnimator() override;
    FiltersSegueAnimator(const FiltersSegueAnimator&) = delete;
    FiltersSegueAnimator& operator=(const FiltersSegueAnimator&) = delete;

    /// The view that flies, showing the photo as the browser received it. The
    /// animator owns it; while it flies it lives in the transition's container.
    /// It is kept after a transition, so the way back starts where the way in ended.
    ui::ImageView* pickerImageView() const { return pickerImageView_; }
    /// Takes `view` (nullptr for none) and lets go of the previous one.
    void setPickerImageView(ui::ImageView* view);
    /// The pixel size at which the photo was requested.
    std::optional<QSizeF> imageSize;
    /// The tapped cell's frame in the browser's root view: where the flight
    /// starts, and where it returns when `currentPhotoFrame` knows no better.
    std::optional<QRectF> originalPhotoFrame;
    /// Where the photo's cell stands when the editor leaves, in the browser's
    /// root view (the grid may have moved meanwhile); nothing when it is off screen.
    std::function<std::optional<QRectF>()> currentPhotoFrame;
    /// The direction the next animateTransition() runs.
    bool presenting = true;

    ui::AnimatedTransitioning* animationControllerForPresented(ui::ViewController* presented,
                                                               ui::ViewController* presenting) override;
    ui::AnimatedTransitioning* animationControllerForDismissed(ui::ViewController* dismissed) override;
    double transitionDuration(ui::TransitionContext& context) override;
    void animateTransition(ui::TransitionContext& context) override;

    /// Where the photo lands: `imageSize` pixels at `scale` as points, centred in `photoBox`.
    static QRectF landingFrame(QRectF photoBox, QSizeF imageSize, double scale);

private:
    void animatePresentation(ui::TransitionContext& context);
    void animateDismissal(ui::TransitionContext& context);

    QPointer<ui::ImageView> pickerImageView_;
};

}  // namespace brimlux
