// SPDX-License-Identifier: MIT
#include "platform/ui/Animation.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

#include "platform/ui/AnimationTimeline.h"

namespace brimlux::ui {
namespace {

// Turns the changes recorded by an animation block into tracks and hands them to a timeline that
// plays them. The three animate functions share one path: run the block at once to collect
// changes, raise a negative duration to zero, make one track per change, then call runTimeline.
// They differ in the curve: an easing curve, a spring, or a straight line within each keyframe's
// slice. The enabled flag is process-wide and read through animationsEnabled().
bool g_animationsEnabled = true;

// `start` and `length` are in seconds, with the delay not included. The QPointer in `target` turns
// null when the object is destroyed, while `key` keeps the bare address.
detail::Track makeTrack(const Animator::Change& change, double start, double length, std::function<double(double)> curve) {
    detail::Track track;
    track.target = change.target;
    track.key = change.target.data();
    track.property = change.property;
    track.to = change.value;
    track.start = start;
    track.length = length;
    track.curve = std::move(curve);
    return track;
}

// Captures the curve by value, because the function is kept in a track after the caller's options
// are gone.
std::function<double(double)> easing(const QEasingCurve& curve) {
    return [curve](double progress) { return curve.valueForProgress(progress); };
}

void runTimeline(double delay, double span, std::vector<detail::Track> tracks, std::function<void(bool)> completion,
                 const AnimationOptions& options) {
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    auto* timeline = new detail::Timeline(delay, span, std::move(tracks), std::move(completion), options.allowUserInteraction);
    timeline->run();
}

}  // namespace

void Animator::set(QObject* target, const char* property, QVariant value) {
    Q_ASSERT(target && property);
    changes_.push_back({target, QByteArray(property), std::move(value)});
}

void KeyframeAnimator::add(double relativeStartTime, double relativeDuration, std::function<void(Animator&)> animations) {
    Animator animator;
    if (animations) animations(animator);
    const double start = std::clamp(relativeStartTime, 0.0, 1.0);
    keyframes_.push_back({start, std::clamp(relativeDuration, 0.0, 1.0 - start), animator.changes()});
}

void animate(double duration, double delay, std::function<void(Animator&)> animations, std::function<void(bool)> completion,
             AnimationOptions options) {
    Animator animator;
    if (animations) animations(animator);
    duration = std::max(duration, 0.0);
    std::vector<detail::Track> tracks;
    for (const auto& change : animator.changes()) tracks.push_back(makeTrack(change, 0.0, duration, easing(options.curve)));
    runTimeline(delay, duration, std::move(tracks), std::move(completion), options);
}

void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                       std::function<void(Animator&)> animations, std::function<void(bool)> completion,
                       AnimationOptions options) {
    Animator animator;
    if (animations) animations(animator);
    duration = std::max(duration, 0.0);
    // Cutting the spring off at `duration` would jump the rest of the way on the
    // last frame; its own settling decides when it has arrived.
    const double span = duration > 0.0 ? std::max(duration, springSettlingTime(dampingRatio, initialVelocity, duration)) : 0.0;
    // Progress runs over the whole span, while `duration` still sets the stiffness. If a spring of
    // 0.5 s settles after 0.8 s, progress 0.5 asks for its position at 0.4 s.
    auto curve = [span, dampingRatio, initialVelocity, duration](double progress) {
        return springValue(progress * span, dampingRatio, initialVelocity, duration);
    };
    std::vector<detail::Track> tracks;
    for (const auto& change : animator.changes()) tracks.push_back(makeTrack(change, 0.0, span, curve));
    runTimeline(delay, span, std::move(tracks), std::move(completion), options);
}

void animateKeyframes(double duration, double delay, std::function<void(KeyframeAnimator&)> keyframes,
                      std::function<void(bool)> completion, AnimationOptions options) {
    KeyframeAnimator animator;
    if (keyframes) keyframes(animator);
    duration = std::max(duration, 0.0);
    // A copy, since the animator exposes its list as const. The stable sort keeps keyframes with
    // equal starts in the order they were added.
    auto frames = animator.keyframes();
    // Tracks are applied in order on every frame; ordering them by start lets a
    // later keyframe read the value an earlier one left behind.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.relativeStartTime < b.relativeStartTime; });
    const auto linear = [](double progress) { return progress; };
    std::vector<detail::Track> tracks;
    // Fractions become seconds here: a frame at 0.25 lasting 0.5 of a 2 s animation starts at 0.5
    // s and runs for 1 s.
    for (const auto& frame : frames) {
        for (const auto& change : frame.changes)
            tracks.push_back(makeTrack(change, frame.relativeStartTime * duration, frame.relativeDuration * duration, linear));
    }
    runTimeline(delay, duration, std::move(tracks), std::move(completion), options);
}

void setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

bool animationsEnabled() { return g_animationsEnabled; }

}  // namespace brimlux::ui
