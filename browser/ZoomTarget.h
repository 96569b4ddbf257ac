// SPDX-License-Identifier: MIT
#pragma once

#include <QSizeF>

namespace brimlux {

/// Height the editor keeps below its photo for the strip and buttons, in points.
inline constexpr double kEditorPanelHeight = 220;

/// The pixel size at which the editor shows a photo of `photoPixels`: the
/// largest size with the photo's aspect ratio that fits a box as wide as
/// `rootView` and kEditorPanelHeight points less tall, times `scale` (pixels
/// per point). A photo of unknown size is treated as square.
QSizeF zoomTargetSize(QSizeF photoPixels, QSizeF rootView, double scale);

}  // namespace brimlux
