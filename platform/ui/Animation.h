// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

namespace brimlux::ui {

struct AnimationOptions {
    /// Without it the animated widgets let mouse and touch input pass through
    /// to what lies beneath them until the animation ends.
    bool allowUserInteraction = false;
    QEasingCurve curve = QEasingCurve::InOutQuad;
};

/// Collects what an animation block changes. Properties: "alpha" and "scale"
/// of widgets (see ViewProperties.h) and any Q_PROPERTY of the target, such
/// as a widget's "geometry", "pos" or "size". Numbers, QPoint(F), QSize(F),
/// QRect(F) and QColor are interpolated; other values are set at the end.
class Animator {
public:
    struct Change {
        QPointer<QObject> target;
        QByteArray property;
        QVariant value;
    };

    void set(QObject* target, const char* property, QVariant value);
    const std::vector<Change>& changes() const { return changes_; }

private:
    std::vector<Change> changes_;
};

/// Animates the changes made in `animations` from the current values: they
/// begin after `delay` seconds (values read then) and take `duration` seconds
/// along `options.curve`. `completion(finished)` runs afterwards on the main
/// thread, never from inside this call; `finished` is false when a newer
/// animation of the same target and property took over (this one stops where
/// it was) or a target was destroyed. A duration and delay of 0 set the values
/// at once.
void animate(double duration, double delay, std::function<void(Animator&)> animations, std::function<void(bool)> completion = {},
             AnimationOptions options = {});
inline void animate(double duration, std::function<void(Animator&)> animations) { animate(duration, 0, std::move(animations)); }

/// Like animate(), moved by a damped spring of unit mass instead of a curve.
/// dampingRatio < 1 overshoots and oscillates, 1 is critical, above 1 creeps.
/// initialVelocity is in distances per second (1 covers the whole change in a
/// second). `duration` sets the spring's stiffness (its undamped period); the
/// animation lasts until the spring has settled, at least `duration`.
void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                       std::function<void(Animator&)> animations, std::function<void(bool)> completion = {},
                       AnimationOptions options = {});

/// Collects the keyframes of animateKeyframes(): each runs its changes over a
/// part of the whole duration, given as fractions in [0, 1], linearly, from
/// the value the property has when the keyframe begins.
class KeyframeAnimator {
public:
    struct Keyframe {
        double relativeStartTime;
        double relativeDuration;
        std::vector<Animator::Change> changes;
    };

    void add(double relativeStartTime, double relativeDuration, std::function<void(Animator&)> animations);
    const std::vector<Keyframe>& keyframes() const { return keyframes_; }

private:
    std::vector<Keyframe> keyframes_;
};

void animateKeyframes(double duration, double delay, std::function<void(KeyframeAnimator&)> keyframes,
                      std::function<void(bool)> completion = {}, AnimationOptions options = {});

/// Position of the spring of animateWithSpring() at `t` seconds: 0 at t = 0,
/// settling at 1.
double springValue(double t, double dampingRatio, double initialVelocity, double duration);
/// When the spring stays within a thousandth of the distance from its rest (at most 10 s).
double springSettlingTime(double dampingRatio, double initialVelocity, double duration);
/// The `duration` that makes a spring settle in `seconds`: for a spring that,
/// like a phone's, is given the time its whole movement takes.
double springDurationSettlingIn(double seconds, double dampingRatio, double initialVelocity);

/// With animations disabled every animation applies its end values at once
/// and calls its completion on the next turn of the main loop (tests, and
/// users who ask for reduced motion).
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

}  // namespace brimlux::ui
