// SPDX-License-Identifier: MIT
#include "platform/ui/ActivityIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace brimlux::ui {

// Draws a spinning ring driven by a looping Qt animation. Each tick stores a new angle and
// requests a repaint, and paintEvent works from that angle and the animation's running state. A
// turn takes 900 ms, and the loop count of -1 repeats it until stopAnimating.
ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent), spin_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
    setVisible(!hidesWhenStopped_);
}

void ActivityIndicator::startAnimating() {
    if (isAnimating()) return;
    spin_->start();
    show();
}

void ActivityIndicator::stopAnimating() {
    spin_->stop();
    if (hidesWhenStopped_) hide();
    update();
}

bool ActivityIndicator::isAnimating() const { return spin_->state() == QAbstractAnimation::Running; }

// A running spinner stays visible; the new setting then takes effect in stopAnimating.
void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!isAnimating()) setVisible(!hides);
}

void ActivityIndicator::setColor(QColor color) {
    color_ = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double penWidth = std::max(2.0, side / 9.0);
    // A pen straddles its path, so the ring is inset by half the pen's width to stay inside the
    // widget. A side of 20 gives a pen of about 2.2 and a ring of about 17.8.
    const QRectF ring(QPointF((width() - side) / 2 + penWidth / 2, (height() - side) / 2 + penWidth / 2),
                      QSizeF(side - penWidth, side - penWidth));

    QColor track = color_;
    track.setAlphaF(color_.alphaF() * 0.25);
    painter.setPen(QPen(track, penWidth));
    painter.drawEllipse(ring);
    if (!isAnimating()) return;

    QPen arcPen(color_, penWidth);
    arcPen.setCapStyle(Qt::RoundCap);
    painter.setPen(arcPen);
    // QPainter angles are in sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, static_cast<int>(-angle_ * 16), 100 * 16);
    // The second arc sits opposite the first, leaving two gaps of 80 degrees.
    painter.drawArc(ring, static_cast<int>((-angle_ + 180) * 16), 100 * 16);
}

}  // namespace brimlux::ui
