// SPDX-License-Identifier: MIT
#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace brimlux::ui {

// Reads and writes plain text straight on Qt's clipboard; reading gives an empty string when it
// holds none.
void setPasteboardString(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString pasteboardString() { return QGuiApplication::clipboard()->text(); }

}  // namespace brimlux::ui
