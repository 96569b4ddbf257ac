// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractAnimation>
#include <QByteArray>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

namespace brimlux::ui::detail {

/// One property of one target moving within a timeline.
struct Track {
    QPointer<QObject> target;
    QObject* key = nullptr;  // identity of the target, even once destroyed
    QByteArray property;
    QVariant to;
    double start = 0.0;                   // seconds after the timeline's delay
    double length = 0.0;                  // seconds
    std::function<double(double)> curve;  // progress in [0, 1] -> share of the change (may overshoot)

    QVariant from;
    bool begun = false;
    bool done = false;
    bool cancelled = false;
};

/// Drives the tracks of one animation call from a single clock, so keyframes
/// of a property follow each other exactly and a delay costs no timer. A
/// newer timeline touching the same target and property cancels that track
/// here. Deletes itself when it ends.
class Timeline final : public QAbstractAnimation {
    Q_OBJECT
public:
    Timeline(double delay, double span, std::vector<Track> tracks, std::function<void(bool)> completion,
             bool allowUserInteraction);
    ~Timeline() override;

    /// Takes the tracks over from older timelines and starts (or, with nothing
    /// to wait for, applies the end values at once).
    void run();

    int duration() const override;

protected:
    void updateCurrentTime(int currentTime) override;
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

private:
    void claimTracks();
    void cancelTracks(QObject* key, const QByteArray& property);
    void finish();

    double delay_;
    double span_;
    std::vector<Track> tracks_;
    std::function<void(bool)> completion_;
    bool allowUserInteraction_;
    std::vector<QPointer<QWidget>> heldWidgets_;
    bool interrupted_ = false;
    bool finished_ = false;
};

QVariant readProperty(QObject* target, const QByteArray& property);
void writeProperty(QObject* target, const QByteArray& property, const QVariant& value);

}  // namespace brimlux::ui::detail
