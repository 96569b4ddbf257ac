// SPDX-License-Identifier: MIT
// Small chores for the end-to-end script that the machine's own tools cannot
// be relied on for: writing photos to a library folder and grabbing the
// screen of the X display the application runs on.
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs one of four small commands, picked by the first argument together with the exact argument
// count, and returns the exit code: 0 for done, 1 for failed work, 2 for a wrong call. main sets
// the Qt platform, builds the application object and hands over to one worker. The photo writer
// draws off screen; the other three read the X screen through grab. Values go to standard output
// and messages to standard error, so a script can capture the value alone.
int usage() {
    std::fputs(
        "usage: brimlux_e2e_helper photos DIR COUNT\n"
        "       brimlux_e2e_helper grab FILE.png        the whole screen of $DISPLAY\n"
        "       brimlux_e2e_helper pixel X Y            its colour there, #rrggbb\n"
        "       brimlux_e2e_helper digest X Y W H       a hash of the pixels of that rectangle\n",
        stderr);
    return 2;
}

// Distinct, busy pictures so that every look and dust changes them visibly.
int writePhotos(const QString& folder, int count) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    // A count of zero, or text that atoi cannot read, writes nothing and still returns 0.
    for (int i = 0; i < count; ++i) {
        QImage image(1200, 900, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        // Each photo turns the hue by 67 degrees, wrapped at 360: the third has i = 2, so 134 at
        // the top and 314 at the bottom.
        sky.setColorAt(0, QColor::fromHsv((i * 67) % 360, 120, 235));
        sky.setColorAt(1, QColor::fromHsv((i * 67 + 180) % 360, 200, 90));
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < 12; ++k) {
            painter.setBrush(QColor::fromHsv((i * 67 + k * 29) % 360, 180, 60 + k * 15));
            // The remainder keeps centres between 300 and 599 down the picture; for i = 1 and k =
            // 2 it is 327 % 300 = 27, giving 327.
            painter.drawEllipse(QPoint(100 + k * 90, 450 + ((k * 137 + i * 53) % 300) - 150), 70 + k * 4, 70 + k * 4);
        }
        // The painter is still in scope at the save, so painting is ended by hand first.
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i + 1));
        if (!image.save(path, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// Without a screen the result is a null image, which callers test for. A width or height of -1
// reaches to the screen's edge. The fixed format gives four bytes a pixel, which the digest counts
// on.
QImage grab(int x = 0, int y = 0, int width = -1, int height = -1) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB32);
}

int grabScreen(const QString& file) {
    const QImage shot = grab();
    if (shot.isNull() || !shot.save(file, "PNG")) {
        std::fprintf(stderr, "cannot grab the screen into %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

int printPixel(int x, int y) {
    const QImage shot = grab(x, y, 1, 1);
    if (shot.isNull()) {
        std::fputs("cannot grab the screen\n", stderr);
        return 1;
    }
    std::printf("%s\n", qPrintable(QColor(shot.pixel(0, 0)).name()));
    return 0;
}

int printDigest(int x, int y, int width, int height) {
    const QImage shot = grab(x, y, width, height);
    // An image of another size would hash other pixels than those asked for, so it counts as a
    // failure; negative sizes end here too.
    if (shot.isNull() || shot.width() != width || shot.height() != height) {
        std::fputs("cannot grab that part of the screen\n", stderr);
        return 1;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 0; row < shot.height(); ++row)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(shot.constScanLine(row)), qsizetype(shot.width()) * 4));
    std::printf("%s\n", hash.result().toHex().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    if (!std::strcmp(argv[1], "photos") && argc == 4) {
        // Qt reads this variable while the application object is constructed, so it has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return writePhotos(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (!std::strcmp(argv[1], "grab") && argc == 3) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        return grabScreen(QString::fromLocal8Bit(argv[2]));
    }
    if (!std::strcmp(argv[1], "pixel") && argc == 4) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        return printPixel(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (!std::strcmp(argv[1], "digest") && argc == 6) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        return printDigest(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    return usage();
}
