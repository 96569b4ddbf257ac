// SPDX-License-Identifier: MIT
#include "shell/BenchmarkRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "browser/PhotoPickerViewController.h"
#include "shell/MainWindow.h"

namespace brimlux {
namespace {

/// Seconds since this process was started, from the kernel's record of it.
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The list starts at field 3, so field n is at index n - 3: field 22 is at 19, and 20 entries
    // are needed. A result of -1 means the time is unknown.
    if (fields.size() < 20) return -1;
    const double startTicks = fields[19].toDouble();  // field 22: start time in clock ticks since boot
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Both times count from boot. At 100 ticks a second, a start of 50000 ticks is 500 s; if the
    // clock now reads 501.2 s, the result is 1.2.
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK));
}

/// The process's peak resident memory, in MiB.
double peakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // For "VmHWM: 204800 kB" the label is cut off, the first word gives 204800, and dividing by
    // 1024 gives 200 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// State of the scroll phase, with one gap recorded per frame. It is held by a shared pointer
// because the timer's ticks come after the function that made it has returned.
struct Measurement {
    QElapsedTimer sinceLastTick;
    std::vector<double> gapsMs;
    int frames = 0;
};

}  // namespace

// Only starts a timer and returns; the rest runs from the event loop. The first timer waits for
// the thumbnails, a second one scrolls the grid, and a last single shot ends the application. The
// exit code is 0 after a full run and 1 when nothing could be measured.
void runBenchmark(MainWindow& window) {
    auto* picker = qobject_cast<PhotoPickerViewController*>(window.rootViewController());
    if (!picker) {
        std::fprintf(stderr, "brimlux: the first screen is not the browser\n");
        QApplication::exit(1);
        return;
    }
    auto* poll = new QTimer(&window);
    // Kept short because the first figure can be late by the time between two polls.
    poll->setInterval(2);
    auto waiting = std::make_shared<QElapsedTimer>();
    waiting->start();
    QObject::connect(poll, &QTimer::timeout, &window, [poll, picker, &window, waiting] {
        // Nothing to measure without access, without a library, or when the grid never fills.
        const auto& library = picker->photoLibrary();
        QString failure;
        if (library.authorizationStatus() != photos::AuthorizationStatus::authorized)
            failure = QStringLiteral("access to the photo library is not granted in the settings this run uses");
        else if (!library.openError().empty())
            failure = QString::fromStdString(library.openError());
        else if (waiting->elapsed() > 300'000)
            failure = QStringLiteral("the grid did not show its thumbnails within five minutes");
        if (!failure.isEmpty()) {
            // Stopped at once, so a further tick cannot report the failure again before the
            // application leaves.
            poll->stop();
            std::fprintf(stderr, "brimlux --benchmark: %s\n", qPrintable(failure));
            QApplication::exit(1);
            return;
        }
        if (!picker->visibleThumbnailsShown()) return;
        // Polling ends before scrolling begins, so it takes no time from the measured frames. The
        // timer is deleted later because this code runs inside its own signal.
        poll->stop();
        poll->deleteLater();
        const size_t count = picker->userPhotosAssets() ? picker->userPhotosAssets()->size() : 0;
        std::printf("first grid frame with thumbnails: %.0f ms after process start (%zu photos, %zu on screen)\n",
                    secondsSinceProcessStart() * 1000, count,
                    picker->photoPickerCollectionView()->indexPathsForVisibleItems().size());
        // What start-up cost in memory, before scrolling fills the caches.
        std::printf("peak memory at the first grid frame: %.0f MiB\n", peakMemoryMiB());
        // Shows these figures now, even if output is buffered and the scroll takes long.
        std::fflush(stdout);

        // Scroll to the end a screenful per frame and time every frame's gap.
        auto measurement = std::make_shared<Measurement>();
        auto* frame = new QTimer(&window);
        // About 60 ticks a second, so a gap well over 16 ms means the main thread was held up.
        frame->setInterval(16);
        measurement->sinceLastTick.start();
        QObject::connect(frame, &QTimer::timeout, &window, [frame, picker, measurement] {
            // The gap covers the previous tick's scrolling and whatever the event loop did since,
            // painting included.
            measurement->gapsMs.push_back(measurement->sinceLastTick.nsecsElapsed() / 1e6);
            measurement->sinceLastTick.restart();
            auto& grid = *picker->photoPickerCollectionView();
            const double end = grid.verticalScrollBar()->maximum();
            // With a maximum of 5000 and a viewport of 900, the offsets are 900, 1800, 2700, 3600,
            // 4500 and 5000: six frames, the last one cut short. A grid that fits its viewport
            // ends after one.
            const double next = std::min(end, grid.contentOffset().y() + grid.viewport()->height());
            grid.setContentOffset({0, next}, false);
            ++measurement->frames;
            if (next < end) return;
            frame->stop();
            frame->deleteLater();
            std::vector<double> gaps = measurement->gapsMs;
            std::sort(gaps.begin(), gaps.end());
            const double worst = gaps.empty() ? 0 : gaps.back();
            // The index is rounded down: for 51 gaps, 50 * 0.99 = 49.5 picks index 49, the one
            // before the worst.
            const double p99 = gaps.empty() ? 0 : gaps[size_t(double(gaps.size() - 1) * 0.99)];
            const long over50 = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 50; });
            std::printf("scroll to the end: %d frames, frame gap worst %.1f ms, 99th percentile %.1f ms, %ld over 50 ms\n",
                        measurement->frames, worst, p99, over50);
            std::fflush(stdout);
            // Let the thumbnails of the last screen land, then leave.
            QTimer::singleShot(500, qApp, [] {
                std::printf("peak memory: %.0f MiB\n", peakMemoryMiB());
                QApplication::exit(0);
            });
        });
        frame->start();
    });
    poll->start();
}

}  // namespace brimlux
