// SPDX-License-Identifier: MIT
#pragma once

#include <QSlider>

namespace brimlux::ui {

/// A horizontal slider with a continuous value between a minimum and a
/// maximum (0 to 100 unless set), reporting while it is dragged. The track
/// has a hundredth of a unit of resolution, so a screen that truncates the
/// value to whole units sees every unit the thumb passes.
class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    double value() const;
    /// Clamped to the range; no valueChanged signal (as a program's change, not the user's).
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    void setRange(double minimum, double maximum);

protected:
    /// A click on the track puts the thumb there, as on a phone, rather than
    /// stepping a page towards it; the press then drags on from there.
    void mousePressEvent(QMouseEvent* event) override;

signals:
    /// The user moved the slider (drag, click, keys, wheel).
    void valueChanged(double value);

private:
    static constexpr int kSteps = 100;  // track steps per unit
    double minimum_ = 0;
    double maximum_ = 100;
};

}  // namespace brimlux::ui
