// SPDX-License-Identifier: MIT
#include "shell/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "platform/ui/Colors.h"

namespace brimlux {

// Sets the Fusion style and a palette made of four greys, white and the accent colour, so standard
// widgets take their colours from one place.
void applyAppearance(QApplication& application) {
    // The same look on every desktop, whatever its theme.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(fusion);
    QPalette palette;
    const QColor background(18, 18, 18), surface(31, 31, 31), text(230, 230, 230), muted(140, 140, 140);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Highlight, Colors::accent());
    // Selected text is dark because it lies on the accent colour.
    palette.setColor(QPalette::HighlightedText, background);
    palette.setColor(QPalette::Link, Colors::accent());
    // Must follow the general colours: setColor() without a group writes the active, inactive and
    // disabled groups at once, so an earlier muted value would be overwritten. Only these three
    // text roles differ when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    application.setPalette(palette);
}

}  // namespace brimlux
