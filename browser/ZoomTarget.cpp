// SPDX-License-Identifier: MIT
#include "browser/ZoomTarget.h"

#include <algorithm>

namespace brimlux {

QSizeF zoomTargetSize(QSizeF photoPixels, QSizeF rootView, double scale) {
    const double a = photoPixels.width() > 0 && photoPixels.height() > 0 ? photoPixels.width() / photoPixels.height() : 1.0;
    const double W = rootView.width();
    // A window shorter than the panel still gets a photo, if a tiny one.
    const double B = std::max(1.0, rootView.height() - kEditorPanelHeight);
    double w = 0, h = 0;
    if (a >= 1) {
        w = W;
        h = W / a;
        if (h > B) {
            h = B;
            w = a * B;
        }
    } else {
        h = B;
        w = a * B;
        if (w > W) {
            w = W;
            h = W / a;
        }
    }
    return {w * scale, h * scale};
}

}  // namespace brimlux
