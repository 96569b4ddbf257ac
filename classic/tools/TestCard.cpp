// SPDX-License-Identifier: MIT
// Draws the developer screens' "Test" image: a landscape of smooth gradients
// (where a vignette shows), a colour chart (where a change of colour shows) and
// a fine grid in the corners (where zoom and centring show). Deterministic, so
// the committed assets/Test.png can be made again:
//   brimlux-testcard assets/Test.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Paints one fixed 1800 x 1200 picture with Qt and saves it as a PNG at the path given as the only
// argument. main lays the layers down back to front with one painter: sky, sun glow, three ranges
// of hills, then the colour chart and the corner grids. Each layer covers or blends with what is
// already there, so the order of the calls is part of the picture.
constexpr int kWidth = 1800;
constexpr int kHeight = 1200;

// Fills the area under a ridge made of two sines. y grows downwards, so subtracting a positive
// sine lifts the ridge, by at most 1.35 times the amplitude: baseline 744 with amplitude 60 stays
// between rows 663 and 825.
void drawHills(QPainter& painter, double baseline, double amplitude, double wavelength, double phase, const QColor& near,
               const QColor& far) {
    QPainterPath path;
    path.moveTo(0, kHeight);
    for (int x = 0; x <= kWidth; x += 6)
        path.lineTo(x, baseline - amplitude * std::sin(x / wavelength + phase) -
                           amplitude * 0.35 * std::sin(x / (wavelength * 0.37) + 2 * phase));
    path.lineTo(kWidth, kHeight);
    path.closeSubpath();
    QLinearGradient fill(0, baseline - amplitude, 0, kHeight);
    fill.setColorAt(0, far);
    fill.setColorAt(1, near);
    painter.fillPath(path, fill);
}

void drawColourChart(QPainter& painter) {
    // Six hues over four rows: saturated, pastel, dark, and a grey ramp.
    const QColor patches[4][6] = {
        {QColor(200, 40, 40), QColor(230, 150, 30), QColor(230, 210, 40), QColor(60, 160, 60), QColor(40, 90, 200), QColor(150, 60, 170)},
        {QColor(240, 170, 170), QColor(250, 210, 160), QColor(250, 240, 170), QColor(170, 220, 170), QColor(170, 190, 240), QColor(210, 170, 220)},
        {QColor(100, 20, 20), QColor(120, 70, 10), QColor(110, 100, 20), QColor(20, 80, 30), QColor(20, 40, 100), QColor(70, 25, 85)},
        {QColor(245, 245, 245), QColor(200, 200, 200), QColor(150, 150, 150), QColor(100, 100, 100), QColor(55, 55, 55), QColor(15, 15, 15)},
    };
    const int side = 70, gap = 8, left = kWidth - 6 * (side + gap) - 120, top = kHeight - 4 * (side + gap) - 110;
    // The gap after the last patch counts towards the 24, which leaves a border of 16 on each
    // side: the patches end at x = 1672, the backing at 1688.
    painter.fillRect(left - 16, top - 16, 6 * (side + gap) + 24, 4 * (side + gap) + 24, QColor(30, 30, 30));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
            painter.fillRect(left + column * (side + gap), top + row * (side + gap), side, side, patches[row][column]);
}

void drawCornerGrids(QPainter& painter) {
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    const int size = 120;
    // Offsets 0 to 120 in steps of 8 give 16 lines each way, the last one closing the square. The
    // right grid spans x = 1660 to 1780.
    for (const QPoint corner : {QPoint(20, 20), QPoint(kWidth - 20 - size, 20)})
        for (int i = 0; i <= size; i += 8) {
            painter.drawLine(corner.x() + i, corner.y(), corner.x() + i, corner.y() + size);
            painter.drawLine(corner.x(), corner.y() + i, corner.x() + size, corner.y() + i);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: brimlux-testcard OUTPUT.png\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kHeight * 0.7);
    sky.setColorAt(0, QColor(38, 92, 168));
    sky.setColorAt(0.6, QColor(138, 182, 222));
    sky.setColorAt(1, QColor(246, 212, 170));
    // A new QImage holds undefined pixels, so this first fill has to cover all of it.
    painter.fillRect(image.rect(), sky);

    QRadialGradient sun(QPointF(kWidth * 0.3, kHeight * 0.38), 240);
    sun.setColorAt(0, QColor(255, 250, 225));
    sun.setColorAt(0.25, QColor(255, 236, 180));
    // Zero alpha at the rim carries on beyond the radius, so filling the whole image leaves the
    // sky outside the glow unchanged.
    sun.setColorAt(1, QColor(255, 220, 160, 0));
    painter.fillRect(image.rect(), sun);

    drawHills(painter, kHeight * 0.62, 60, 190, 0.4, QColor(70, 96, 120), QColor(120, 140, 165));
    drawHills(painter, kHeight * 0.72, 45, 140, 1.9, QColor(48, 92, 52), QColor(96, 140, 80));
    drawHills(painter, kHeight * 0.86, 30, 95, 3.1, QColor(52, 60, 24), QColor(120, 128, 52));
    drawColourChart(painter);
    drawCornerGrids(painter);
    painter.end();

    // The format is named, so the extension of the path does not choose it.
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "brimlux-testcard: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
