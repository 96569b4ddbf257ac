// SPDX-License-Identifier: MIT
#include "ViewProperties.h"

#include <QThread>
#include <QWidget>

#include "Interaction.h"
#include "ViewEffect.h"

namespace brimlux::ui {
namespace {

// Below this a widget is invisible to the eye and should not catch input either.
constexpr double kInputAlphaThreshold = 0.01;

}  // namespace

double alpha(const QWidget* widget) {
    const auto* effect = ViewEffect::find(widget);
    return effect ? effect->opacity() : 1.0;
}

void setAlpha(QWidget* widget, double value) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    ViewEffect::of(widget)->setOpacity(value);
    detail::setPassThrough(widget, detail::PassThroughReason::transparent, value < kInputAlphaThreshold);
}

double scale(const QWidget* widget) {
    const auto* effect = ViewEffect::find(widget);
    return effect ? effect->scale() : 1.0;
}

void setScale(QWidget* widget, double value) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    ViewEffect::of(widget)->setScale(value);
}

void setCornerRadius(QWidget* widget, double radius, bool clipsToBounds) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    ViewEffect::of(widget)->setCornerRadius(radius, clipsToBounds);
}

double cornerRadius(const QWidget* widget) {
    const auto* effect = ViewEffect::find(widget);
    return effect ? effect->cornerRadius() : 0.0;
}

}  // namespace brimlux::ui
