// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "AppDelegate.h"
#include "DisplayConnection.h"
#include "platform/foundation/Bundle.h"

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
    std::unique_ptr<QTemporaryDir> scratch;
    if (isArgument(argc, argv, {"--screenshots"}) && !qEnvironmentVariableIsSet("BRIMLUX_SETTINGS")) {
        scratch = std::make_unique<QTemporaryDir>();
        qputenv("BRIMLUX_SETTINGS", scratch->filePath(QStringLiteral("brimlux.conf")).toUtf8());
        qputenv("BRIMLUX_DATA_DIR", scratch->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", scratch->filePath(QStringLiteral("cache")).toUtf8());
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Brimlux"));
    QCoreApplication::setApplicationName(QStringLiteral("Brimlux"));
    // Wayland compositors find the window's icon and name through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.brimlux.Brimlux"));
    auto displayGuard = std::make_unique<brimlux::DisplayConnectionGuard>();
    return brimlux::ui::applicationMain(argc, argv, [&displayGuard]() -> std::unique_ptr<brimlux::ui::ApplicationDelegate> {
        displayGuard.reset();  // the application is made: a platform started
        QString error;
        auto options = brimlux::parseLaunchOptions(QCoreApplication::arguments(), &error);
        if (!options) {
            std::fprintf(stderr, "brimlux: %s\n%s", qPrintable(error), kUsage);
            return nullptr;
        }
        return std::make_unique<brimlux::AppDelegate>(*options);
    });
}
