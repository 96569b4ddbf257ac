// SPDX-License-Identifier: MIT
#include "platform/ui/Colors.h"

#include <QColorSpace>
#include <QColorTransform>

namespace brimlux {

QColor Colors::fromDisplayP3(double red, double green, double blue, double alpha) {
    // Qt 6.4 cannot ask a screen for its colour space; desktop screens are sRGB.
    static const QColorTransform toScreen =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace(QColorSpace::SRgb));
    QColor p3 = QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
    return toScreen.map(p3);
}

const QColor& Colors::accent() {
    static const QColor color = fromDisplayP3(245 / 255.0, 210 / 255.0, 111 / 255.0);
    return color;
}

const QColor& Colors::outline() {
    static const QColor color = fromDisplayP3(74 / 255.0, 74 / 255.0, 74 / 255.0);
    return color;
}

}  // namespace brimlux
