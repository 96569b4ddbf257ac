// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>

#include <vector>

namespace brimlux {

/// What a key does in the editor. The strength panel, while open, gives the
/// arrow keys, Return and Escape meanings of its own.
enum class EditorAction {
    previousLook,
    nextLook,
    openStrength,
    previousDust,
    nextDust,
    showOriginal,
    zoomIn,
    zoomOut,
    zoomFit,
    exportPhoto,
    copyHashtag,
    back,
    strengthDown,
    strengthUp,
    strengthDownMore,
    strengthUpMore,
    strengthDone,
    strengthCancel,
    lookMenu,
};

struct EditorShortcut {
    EditorAction action;
    QList<QKeySequence> keys;
    /// True for the strength panel's keys.
    bool inStrengthPanel;
    /// Localization key and comment of what the key does.
    const char* descriptionKey;
    const char* descriptionComment;
};

/// Every key of the editor, in the order the Keyboard Shortcuts window lists
/// them. Holding Space (the original) is a gesture of the photo, not a
/// shortcut, and is listed here for the window only.
const std::vector<EditorShortcut>& editorShortcuts();

}  // namespace brimlux
