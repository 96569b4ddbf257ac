// SPDX-License-Identifier: MIT
#include "editor/ExportButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {

// Paints a rounded button whose title gives way to a spinner while loading. The pointer to the
// spinner is the whole loading state: startLoading() sets it, stopLoading() clears it, and
// painting, resizing and isLoading() go by it.
ExportButton::ExportButton(QWidget* parent) : QPushButton(parent) {}

void ExportButton::startLoading() {
    // A previous spinner is replaced, not removed: there is only ever one
    // running, as a second export cannot start while one runs.
    auto* indicator = new ui::ActivityIndicator(this);
    activityIndicator = indicator;
    indicator->setColor(QColor(40, 40, 40));
    indicator->setHidesWhenStopped(true);
    indicator->resize(indicator->sizeHint());
    indicator->move((width() - indicator->width()) / 2, (height() - indicator->height()) / 2);
    indicator->startAnimating();
    update();  // the title hides, keeping its place
}

void ExportButton::stopLoading() {
    // Without a spinner there is nothing to remove, yet the repaint and the tap still follow.
    if (activityIndicator) {
        activityIndicator->stopAnimating();
        // The object lives on until the event loop deletes it, so the pointer is cleared by hand;
        // otherwise isLoading() would stay true until then.
        activityIndicator->deleteLater();
        activityIndicator = nullptr;
    }
    update();
    tapticEngine.lightImpactFeedbackGenerator.impactOccurred();
}

void ExportButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // No layout looks after the spinner, so it is centred again here: 20 pixels wide in a button
    // of 120, it goes to x = 50.
    if (activityIndicator)
        activityIndicator->move((width() - activityIndicator->width()) / 2, (height() - activityIndicator->height()) / 2);
}

void ExportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = ui::cornerRadius(this);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    QColor background = Colors::accent();
    if (isDown())
        background = background.darker(115);
    else if (underMouse())
        background = background.lighter(106);
    painter.fillPath(shape, background);
    if (activityIndicator) return;  // the spinner stands where the title was
    QStyleOptionButton option;
    // Fetches the button's current text, since the base class does not paint here.
    initStyleOption(&option);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(18, 18, 18));
    painter.drawText(rect(), Qt::AlignCenter, option.text);
}

}  // namespace brimlux
