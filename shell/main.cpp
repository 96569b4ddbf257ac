// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/text/DisplayText.h"
#include "shell/AppDelegate.h"
#include "shell/DisplayConnection.h"

namespace {

constexpr const char* kUsage =
    "usage: brimlux [--library DIR] [--demo-slow-library] [--screenshots DIR] [--benchmark] [--benchmark-editor] [--developer] "
    "[PHOTO]\n"
    "       brimlux --help | --version\n"
    "  PHOTO                open this photo straight in the editor\n"
    "  --library DIR        show the photos under DIR (default: the folder chosen in Settings, else Pictures)\n"
    "  --demo-slow-library  serve the library as if every photo had to be downloaded first\n"
    "  --screenshots DIR    write a picture of every screen to DIR and quit\n"
    "  --developer          add the Developer menu: the classic looks and the developer screens\n"
    "  --benchmark          time the start-up and a scroll through the grid, print the figures and quit\n"
    "  --benchmark-editor   time the editor on the newest photo, print the figures and quit\n"
    "  --version            print the version and quit\n";

bool isArgument(int argc, char** argv, std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i)
        for (const char* name : names)
            if (!std::strcmp(argv[i], name)) return true;
    return false;
}

/// The arguments Qt left (its own options taken out), each as the bytes it
/// was given: Qt's strings turn a name that is not UTF-8 into another name.
std::vector<std::string> argumentBytes(const std::vector<std::string>& given) {
    std::vector<std::string> bytes;
    size_t next = 0;
    for (const QString& argument : QCoreApplication::arguments()) {
        while (next < given.size() && QString::fromLocal8Bit(given[next]) != argument) ++next;
        bytes.push_back(next < given.size() ? given[next++] : argument.toLocal8Bit().toStdString());
    }
    return bytes;
}

/// A few photos for a screenshot run that was given no library: gradients of
/// different hues, dated a day apart so the grid has an order.
brimlux::Status writeSampleLibrary(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return brimlux::Status::failure(folder + ": " + std::strerror(errno));
    for (int n = 0; n < 8; ++n) {
        brimlux::imaging::Bitmap bitmap(1200, 900);
        for (int y = 0; y < bitmap.height(); ++y) {
            uint8_t* row = bitmap.row(y);
            for (int x = 0; x < bitmap.width(); ++x, row += 4) {
                row[0] = uint8_t((x * 255 / bitmap.width() + n * 97) % 256);
                row[1] = uint8_t((y * 255 / bitmap.height() + n * 53) % 256);
                row[2] = uint8_t(128 + 120 * ((n & 1) ? 1 : -1) * (x - y) / (bitmap.width() + bitmap.height()));
                row[3] = 255;
            }
        }
        brimlux::imaging::PhotoMetadata metadata;
        metadata.captureTime = int64_t(1'700'000'000) + n * 86'400;
        brimlux::imaging::JpegEncodeOptions options;
        options.metadata = &metadata;
        auto jpeg = brimlux::imaging::encodeJpeg(bitmap, options);
        if (!jpeg) return brimlux::Status::failure(jpeg.error());
        const std::string path = folder + "/sample-" + std::to_string(n + 1) + ".jpg";
        if (auto written = brimlux::imaging::writeFileAtomically(path, *jpeg); !written) return written;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Photos, renders and overlays are buffers of megabytes made and dropped
    // on several threads. Above this size they are mapped on their own and go
    // back to the system when freed; otherwise the allocator's per-thread
    // pools keep growing with every photo opened (tens of megabytes over ten).
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    if (isArgument(argc, argv, {"--help", "-h"})) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (isArgument(argc, argv, {"--version"})) {
        std::printf("brimlux %s\n", qPrintable(brimlux::foundation::Bundle::main().shortVersionString()));
        return 0;
    }
    // The screenshot tour and the benchmarks draw into memory and quit: they
    // run where there is no display (CI, SSH), unless a platform was asked for.
    if (isArgument(argc, argv, {"--screenshots", "--benchmark", "--benchmark-editor"}) &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screenshot tour answers the access question itself: it runs on
    // settings, an index and thumbnails of its own, never the user's.
    // Qt and the libraries it loads write beside them too (QtProject.conf,
    // font caches), so the home and XDG folders are its own as well, and
    // without --library it shows (and exports into) a library of its own.
    std::unique_ptr<QTemporaryDir> scratch;
    if (isArgument(argc, argv, {"--screenshots"}) && !qEnvironmentVariableIsSet("BRIMLUX_SETTINGS")) {
        scratch = std::make_unique<QTemporaryDir>();
        const auto place = [&scratch](const char* name) { return QFile::encodeName(scratch->filePath(QLatin1String(name))); };
        qputenv("BRIMLUX_SETTINGS", place("brimlux.conf"));
        qputenv("BRIMLUX_DATA_DIR", place("data"));
        qputenv("HOME", place("home"));
        qputenv("XDG_CONFIG_HOME", place("config"));
        qputenv("XDG_DATA_HOME", place("share"));
        qputenv("XDG_CACHE_HOME", place("cache"));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Brimlux"));
    QCoreApplication::setApplicationName(QStringLiteral("Brimlux"));
    // Wayland compositors find the window's icon and name through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.brimlux.Brimlux"));
    auto displayGuard = std::make_unique<brimlux::DisplayConnectionGuard>();
    const std::vector<std::string> given(argv, argv + argc);
    return brimlux::ui::applicationMain(
        argc, argv, [&displayGuard, &given, &scratch]() -> std::unique_ptr<brimlux::ui::ApplicationDelegate> {
            displayGuard.reset();  // the application is made: a platform started
            QString error;
            auto options = brimlux::parseLaunchArguments(argumentBytes(given), &error);
            if (!options) {
                // Names in the message are the person's bytes: never let them act on the terminal.
                std::fprintf(stderr, "brimlux: %s\n%s", brimlux::imaging::escapeForTerminal(error.toStdString()).c_str(), kUsage);
                return nullptr;
            }
            if (scratch && options->libraryFolder.empty()) {
                options->libraryFolder = QFile::encodeName(scratch->filePath(QStringLiteral("Pictures"))).toStdString();
                if (brimlux::Status written = writeSampleLibrary(options->libraryFolder); !written) {
                    std::fprintf(stderr, "brimlux: %s\n", brimlux::imaging::escapeForTerminal(written.error()).c_str());
                    return nullptr;
                }
            }
            return std::make_unique<brimlux::AppDelegate>(*options);
        });
}
