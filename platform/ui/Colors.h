// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace brimlux {

/// The application's two named colours. They are defined in Display P3 and
/// handed out converted to the screen's colours (sRGB on the desktop), so the
/// warm accent is the same hue on a wide-gamut phone and a plain monitor.
/// Each is made once, on first use, from whichever thread comes first.
class Colors {
public:
    /// Titles of the settings screen's buttons, the editor's save button, the
    /// active filter's label.
    static const QColor& accent();
    /// The strokes of the dotted rule.
    static const QColor& outline();

    /// A colour given by Display P3 components (0..1), in the screen's colours.
    static QColor fromDisplayP3(double red, double green, double blue, double alpha = 1);
};

}  // namespace brimlux
