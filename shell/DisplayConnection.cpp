// SPDX-License-Identifier: MIT
#include "shell/DisplayConnection.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace brimlux {
namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// Touched only on the main thread, before any other thread exists.
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

[[noreturn]] void reportNoDisplay() {
    const std::string x11 = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
    std::string where;
    if (x11.empty() && wayland.empty())
        where = "no display to show its window on (DISPLAY is not set)";
    else
        where = "cannot open a window on display '" + (wayland.empty() ? x11 : wayland) + "'";
    std::fprintf(stderr,
                 "brimlux: %s; run it in a desktop session, over 'ssh -X', or under 'xvfb-run brimlux' "
                 "(brimlux-cli renders photos without one)\n",
                 where.c_str());
    std::_Exit(1);
}

// Passes on what was held, as it came; a fatal message among it ends the program there.
void passOnHeld() {
    qInstallMessageHandler(g_previous);
    std::vector<HeldMessage> held;
    held.swap(g_held);
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt's failure to start any platform plugin is how a missing display shows.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) reportNoDisplay();
    g_held.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                      context.category ? context.category : "", context.line, text});
    // Any other fatal message is not ours to explain.
    if (type == QtFatalMsg) passOnHeld();
}

}  // namespace

DisplayConnectionGuard::DisplayConnectionGuard() { g_previous = qInstallMessageHandler(holdMessage); }

DisplayConnectionGuard::~DisplayConnectionGuard() { passOnHeld(); }

}  // namespace brimlux
