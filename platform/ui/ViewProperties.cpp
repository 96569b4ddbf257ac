// SPDX-License-Identifier: MIT
#include "platform/ui/ViewProperties.h"

#include <QThread>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "platform/ui/Interaction.h"
#include "platform/ui/ViewEffect.h"

namespace brimlux::ui {
namespace {

// Below this a widget is invisible to the eye and should not catch input either.
constexpr double kInputAlphaThreshold = 0.01;

// The values live on the widget; the effect that draws them exists only while
// one of them differs from the identity. Qt cannot draw a widget's effect
// inside an ancestor's effect, so a panel at rest (alpha 1, scale 1) must not
// carry one around its card.
constexpr const char* kAlpha = "_brimlux_alpha";
constexpr const char* kScale = "_brimlux_scale";
constexpr const char* kCornerRadius = "_brimlux_cornerRadius";
constexpr const char* kClipsToBounds = "_brimlux_clipsToBounds";

double value(const QWidget* widget, const char* name, double fallback) {
    const QVariant stored = widget->property(name);
    return stored.isValid() ? stored.toDouble() : fallback;
}

void syncEffect(QWidget* widget) {
    const double opacity = value(widget, kAlpha, 1.0), scaled = value(widget, kScale, 1.0);
    const double radius = value(widget, kCornerRadius, 0.0);
    const bool clips = widget->property(kClipsToBounds).toBool();
    const bool identity = opacity >= 1.0 && scaled == 1.0 && (radius <= 0.0 || !clips);
    if (identity) {
        if (ViewEffect::find(widget)) widget->setGraphicsEffect(nullptr);  // deletes it
        return;
    }
    ViewEffect* effect = ViewEffect::of(widget);
    effect->setOpacity(opacity);
    effect->setScale(scaled);
    effect->setCornerRadius(radius, clips);
}

}  // namespace

double alpha(const QWidget* widget) { return value(widget, kAlpha, 1.0); }

void setAlpha(QWidget* widget, double alpha) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    alpha = std::clamp(alpha, 0.0, 1.0);
    widget->setProperty(kAlpha, alpha);
    syncEffect(widget);
    detail::setPassThrough(widget, detail::PassThroughReason::transparent, alpha < kInputAlphaThreshold);
}

double scale(const QWidget* widget) { return value(widget, kScale, 1.0); }

void setScale(QWidget* widget, double scale) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    widget->setProperty(kScale, std::max(scale, 0.0));
    syncEffect(widget);
}

void setCornerRadius(QWidget* widget, double radius, bool clipsToBounds) {
    Q_ASSERT(widget && widget->thread() == QThread::currentThread());
    widget->setProperty(kCornerRadius, std::max(radius, 0.0));
    widget->setProperty(kClipsToBounds, clipsToBounds);
    syncEffect(widget);
}

double cornerRadius(const QWidget* widget) { return value(widget, kCornerRadius, 0.0); }

}  // namespace brimlux::ui
