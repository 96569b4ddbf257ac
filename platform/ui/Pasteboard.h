// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brimlux::ui {

/// The system clipboard's text (main thread, with a QGuiApplication alive).
void setPasteboardString(const QString& text);
QString pasteboardString();

}  // namespace brimlux::ui
