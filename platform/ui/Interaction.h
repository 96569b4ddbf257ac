// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace brimlux::ui::detail {

/// Why a widget lets mouse and touch input pass through to what lies beneath.
/// Several reasons can hold at once; the widget takes input again when none
/// holds and it did not pass input through before we first touched it.
enum class PassThroughReason { transparent, animating };

void setPassThrough(QWidget* widget, PassThroughReason reason, bool on);

/// Counted form of `animating`: each running animation without user
/// interaction holds the widget once.
void holdForAnimation(QWidget* widget);
void releaseFromAnimation(QWidget* widget);

}  // namespace brimlux::ui::detail
