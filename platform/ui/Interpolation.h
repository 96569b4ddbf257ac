// SPDX-License-Identifier: MIT
#pragma once

#include <QVariant>

namespace brimlux::ui::detail {

/// The value a fraction `progress` of the way from `from` to `to`. Progress
/// outside [0, 1] extrapolates (a spring's overshoot); colours are clamped to
/// their range and sizes to zero. Values of other types jump at progress 1.
QVariant interpolate(const QVariant& from, const QVariant& to, double progress);

}  // namespace brimlux::ui::detail
