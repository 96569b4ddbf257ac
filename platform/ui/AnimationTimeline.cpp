// SPDX-License-Identifier: MIT
#include "platform/ui/AnimationTimeline.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Interpolation.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux::ui::detail {
namespace {

using TrackKey = std::pair<QObject*, QByteArray>;

// Which timelines currently move each target property. Keys hold raw
// pointers only for identity; entries go when their timeline ends.
QHash<TrackKey, QList<QPointer<Timeline>>>& runningTimelines() {
    // Shared by the timelines without a lock, which holds because run() asserts that it is on the
    // application's thread.
    static QHash<TrackKey, QList<QPointer<Timeline>>> timelines;
    return timelines;
}

// The callback is queued on the application object, so it runs from the event loop once the
// current call has unwound, not inside finish() or a destructor. An empty callback, or one posted
// without an application object, is dropped.
void postCompletion(std::function<void(bool)> completion, bool finished) {
    auto* app = QCoreApplication::instance();
    if (!completion || !app) return;
    QMetaObject::invokeMethod(
        app, [completion = std::move(completion), finished] { completion(finished); }, Qt::QueuedConnection);
}

}  // namespace

// On a widget, "alpha" and "scale" go through the view helpers; other names use Qt's property
// system, which gives an invalid QVariant for an unknown name.
QVariant readProperty(QObject* target, const QByteArray& property) {
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        if (property == "alpha") return alpha(widget);
        if (property == "scale") return scale(widget);
    }
    return target->property(property.constData());
}

void writeProperty(QObject* target, const QByteArray& property, const QVariant& value) {
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        if (property == "alpha") return setAlpha(widget, value.toDouble());
        if (property == "scale") return setScale(widget, value.toDouble());
    }
    target->setProperty(property.constData(), value);
}

Timeline::Timeline(double delay, double span, std::vector<Track> tracks, std::function<void(bool)> completion,
                   bool allowUserInteraction)
    : delay_(std::max(delay, 0.0)),
      span_(std::max(span, 0.0)),
      tracks_(std::move(tracks)),
      completion_(std::move(completion)),
      allowUserInteraction_(allowUserInteraction) {}

// Covers deletion while still running: once the base destructor runs, the updateState() override
// is out of reach, so held widgets and registry entries have to be released here. After a normal
// end this does nothing.
Timeline::~Timeline() { finish(); }

int Timeline::duration() const { return static_cast<int>(std::ceil((delay_ + span_) * 1000.0)); }

void Timeline::run() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // Claimed even when the values are applied at once below, or an older timeline would overwrite
    // them on its next tick.
    claimTracks();
    if (!animationsEnabled() || duration() == 0 || tracks_.empty()) {
        for (auto& track : tracks_) {
            // A track whose target is gone stays not done, so finish() reports the call as
            // interrupted.
            if (!track.target) continue;
            writeProperty(track.target, track.property, track.to);
            track.begun = track.done = true;
        }
        finish();
        // The clock was not started on this path, so DeleteWhenStopped cannot do the deleting.
        deleteLater();
        return;
    }
    if (!allowUserInteraction_) {
        for (const auto& track : tracks_) {
            auto* widget = qobject_cast<QWidget*>(track.target.data());
            // Holds a widget once however many tracks move it, to match the single release in
            // finish(). Targets that are not widgets are skipped.
            if (!widget ||
                std::any_of(heldWidgets_.begin(), heldWidgets_.end(), [widget](const auto& held) { return held == widget; }))
                continue;
            holdForAnimation(widget);
            heldWidgets_.emplace_back(widget);
        }
    }
    start(QAbstractAnimation::DeleteWhenStopped);
}

void Timeline::claimTracks() {
    auto& running = runningTimelines();
    for (const auto& track : tracks_) {
        const TrackKey key{track.key, track.property};
        // A copy: cancelling can stop an older timeline, which then leaves the registry.
        const QList<QPointer<Timeline>> previous = running.value(key);
        for (const auto& owner : previous) {
            if (owner && owner != this) owner->cancelTracks(track.key, track.property);
        }
        // Looked up after the cancelling above, which can erase entries and would invalidate an
        // earlier reference.
        auto& owners = running[key];
        owners.removeIf([this](const QPointer<Timeline>& owner) { return owner != this; });
        // Several keyframes of one property share a key, so this timeline may already be listed.
        if (owners.isEmpty()) owners.append(this);
    }
}

// Cancels the unfinished keyframes of one property, including those not yet begun. Tracks of other
// properties run on, and the clock stops once none is left.
void Timeline::cancelTracks(QObject* key, const QByteArray& property) {
    for (auto& track : tracks_) {
        if (track.key == key && track.property == property && !track.done) {
            track.cancelled = true;
            interrupted_ = true;
        }
    }
    const bool anyLeft = std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.done && !t.cancelled; });
    if (!anyLeft && state() != QAbstractAnimation::Stopped) stop();
}

void Timeline::updateCurrentTime(int currentTime) {
    // Seconds since the delay ended. With a delay of 0.2, a current time of 500 ms gives t = 0.3;
    // a track with start 0.1 and length 0.4 is then at progress 0.5.
    const double t = currentTime / 1000.0 - delay_;
    if (t < 0.0) return;
    // In declaration order, so a keyframe that begins as an earlier one of the
    // same property ends reads the earlier one's end value.
    for (auto& track : tracks_) {
        if (track.done || track.cancelled) continue;
        if (!track.target) {
            track.cancelled = true;
            interrupted_ = true;
            continue;
        }
        if (t < track.start) continue;
        if (!track.begun) {
            // Read when the track begins, not when the timeline is created, so a delayed track
            // sets off from the value the property has by then.
            track.from = readProperty(track.target, track.property);
            // Brings the end value to the property's own type, so that interpolate() gets two
            // values of one type.
            if (track.from.isValid() && track.to.metaType() != track.from.metaType()) track.to.convert(track.from.metaType());
            track.begun = true;
        }
        const double progress = track.length > 0.0 ? std::clamp((t - track.start) / track.length, 0.0, 1.0) : 1.0;
        if (progress >= 1.0) {
            // Writes the end value itself instead of curve(1), so the result is exact whatever the
            // curve returns.
            writeProperty(track.target, track.property, track.to);
            track.done = true;
        } else {
            writeProperty(track.target, track.property, interpolate(track.from, track.to, track.curve(progress)));
        }
    }
}

void Timeline::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State) {
    if (newState == QAbstractAnimation::Stopped) finish();
}

// Reached from updateState(), the destructor and the immediate path of run(); the flag lets the
// first call through and turns later ones into no-ops.
void Timeline::finish() {
    if (finished_) return;
    finished_ = true;
    for (const auto& track : tracks_) {
        if (!track.done) interrupted_ = true;
        auto it = runningTimelines().find({track.key, track.property});
        if (it == runningTimelines().end()) continue;
        // Also sweeps out entries whose timeline has been destroyed.
        it->removeIf([this](const QPointer<Timeline>& owner) { return !owner || owner == this; });
        if (it->isEmpty()) runningTimelines().erase(it);
    }
    for (const auto& widget : heldWidgets_) {
        if (widget) releaseFromAnimation(widget);
    }
    heldWidgets_.clear();
    postCompletion(std::move(completion_), !interrupted_);
}

}  // namespace brimlux::ui::detail
