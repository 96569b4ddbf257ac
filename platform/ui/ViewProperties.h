// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace brimlux::ui {

/// Opacity of a widget and everything in it, in [0, 1]; 1 for a widget never
/// given one. A widget below 0.01 no longer takes mouse or touch input, which
/// then reaches whatever lies beneath it, as if it were hidden.
double alpha(const QWidget* widget);
void setAlpha(QWidget* widget, double alpha);

/// Drawn size of a widget relative to its laid-out size, about its centre;
/// layout and input geometry are unaffected. 1 is the identity.
double scale(const QWidget* widget);
void setScale(QWidget* widget, double scale);

/// Rounds the corners of what the widget draws (children included). With
/// clipsToBounds false only the widget's own background should be rounded,
/// which is the widget's business: the radius is remembered but nothing is
/// clipped. Follows the widget's size.
void setCornerRadius(QWidget* widget, double radius, bool clipsToBounds = true);
double cornerRadius(const QWidget* widget);

}  // namespace brimlux::ui
