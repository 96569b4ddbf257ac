// SPDX-License-Identifier: MIT
#include "platform/ui/Slider.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace brimlux::ui {

// Maps a range of doubles onto QSlider's integer track, with kSteps steps per unit counted from
// the minimum. The base class holds the position and this class only the range. User actions come
// in through actionTriggered and go out as the double valueChanged, which setValue does not cause.
Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(kSteps);
    setPageStep(10 * kSteps);
    setTracking(true);
    connect(this, &QSlider::actionTriggered, this, [this](int) {
        // Drags, keys, wheel and clicks all come as actions; the thumb's
        // position is already the new one when the action is announced.
        emit valueChanged(minimum_ + double(sliderPosition()) / kSteps);
    });
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int x = qRound(event->position().x());
        if (!handle.contains(event->position().toPoint()) && groove.width() > handle.width()) {
            const int span = groove.width() - handle.width();
            // With a groove of 200 and a handle of 20 the span is 180; a click 100 into the groove
            // gives 90, the middle. The base class then finds the thumb under the press and starts
            // the drag.
            setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), x - groove.x() - handle.width() / 2, span,
                                                              option.upsideDown));
            triggerAction(QAbstractSlider::SliderMove);
        }
    }
    QSlider::mousePressEvent(event);
}

double Slider::value() const { return minimum_ + double(QSlider::value()) / kSteps; }

void Slider::setValue(double value) {
    // NaN and infinities become the minimum.
    const double clamped = std::clamp(std::isfinite(value) ? value : minimum_, minimum_, maximum_);
    const QSignalBlocker blocker(this);
    QSlider::setValue(int(std::lround((clamped - minimum_) * kSteps)));
}

void Slider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    // The track keeps its step count, so a new minimum shifts value(); set the range before the
    // value.
    QSlider::setRange(0, int(std::lround((maximum_ - minimum_) * kSteps)));
}

}  // namespace brimlux::ui
