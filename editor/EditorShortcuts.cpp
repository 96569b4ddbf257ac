// SPDX-License-Identifier: MIT
#include "EditorShortcuts.h"

namespace brimlux {

// Holds the editor's keyboard shortcuts in one table: each row joins an action to its key
// sequences, a flag, a text key and a description. The flag is true for the rows that change, keep
// or cancel the strength and false for the others, and some keys occur on both sides. Left is
// previousLook in a false row and strengthDown in a true one, so a key alone does not settle the
// action; the flag is needed as well. An action may list several sequences, as zoomIn does with
// Plus and Equal.
const std::vector<EditorShortcut>& editorShortcuts() {
    using A = EditorAction;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. Within one flag value no key sequence appears twice; a new row has
    // to keep that, or one key would stand for two actions.
    static const std::vector<EditorShortcut> shortcuts = {
        {A::previousLook, {QKeySequence(Qt::Key_Left)}, false, "Shortcuts.PreviousLook", "Keyboard shortcut: apply the previous look in the strip"},
        {A::nextLook, {QKeySequence(Qt::Key_Right)}, false, "Shortcuts.NextLook", "Keyboard shortcut: apply the next look in the strip"},
        {A::openStrength, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, false, "Shortcuts.OpenStrength",
         "Keyboard shortcut: open the strength panel of the applied look"},
        {A::previousDust, {QKeySequence(Qt::Key_Up)}, false, "Shortcuts.PreviousDust", "Keyboard shortcut: previous dust texture"},
        {A::nextDust, {QKeySequence(Qt::Key_Down)}, false, "Shortcuts.NextDust", "Keyboard shortcut: next dust texture"},
        {A::showOriginal, {QKeySequence(Qt::Key_Space)}, false, "Shortcuts.ShowOriginal", "Keyboard shortcut: hold to see the original photo"},
        {A::zoomIn, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, false, "Shortcuts.ZoomIn", "Keyboard shortcut: zoom in"},
        {A::zoomOut, {QKeySequence(Qt::Key_Minus)}, false, "Shortcuts.ZoomOut", "Keyboard shortcut: zoom out"},
        {A::zoomFit, {QKeySequence(Qt::Key_0)}, false, "Shortcuts.ZoomFit", "Keyboard shortcut: fit the photo to the window"},
        {A::exportPhoto, {QKeySequence(Qt::CTRL | Qt::Key_E)}, false, "Shortcuts.Export", "Keyboard shortcut: export the photo to the library"},
        {A::copyHashtag, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, false, "Shortcuts.CopyHashtag", "Keyboard shortcut: copy the hashtag"},
        {A::back, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace)}, false, "Shortcuts.Back", "Keyboard shortcut: back to the photo grid"},
        {A::strengthDown, {QKeySequence(Qt::Key_Left)}, true, "Shortcuts.StrengthDown", "Keyboard shortcut: strength minus 1"},
        {A::strengthUp, {QKeySequence(Qt::Key_Right)}, true, "Shortcuts.StrengthUp", "Keyboard shortcut: strength plus 1"},
        {A::strengthDownMore, {QKeySequence(Qt::SHIFT | Qt::Key_Left)}, true, "Shortcuts.StrengthDownMore", "Keyboard shortcut: strength minus 10"},
        {A::strengthUpMore, {QKeySequence(Qt::SHIFT | Qt::Key_Right)}, true, "Shortcuts.StrengthUpMore", "Keyboard shortcut: strength plus 10"},
        {A::strengthDone, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, true, "Shortcuts.StrengthDone", "Keyboard shortcut: keep the strength"},
        {A::strengthCancel, {QKeySequence(Qt::Key_Escape)}, true, "Shortcuts.StrengthCancel", "Keyboard shortcut: cancel the strength change"},
    };
    return shortcuts;
}

}  // namespace brimlux
