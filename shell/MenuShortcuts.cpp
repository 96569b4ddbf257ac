// SPDX-License-Identifier: MIT
#include "shell/MenuShortcuts.h"

#include <cstring>

#include "platform/foundation/LocalizedString.h"

namespace brimlux {

// Holds the one table of menu commands that have keys, and turns its entries into the keys and
// texts that menus and lists show. Entries are found by action name through menuShortcut(). The
// table is built on the first call and lives until the program ends, so references to its entries
// stay valid.
const std::vector<MenuShortcut>& menuShortcuts() {
    static const std::vector<MenuShortcut> shortcuts = {
        {"settingsAction", "Menu.Settings", "File menu: opens the settings window", QKeySequence(Qt::CTRL | Qt::Key_Comma),
         QKeySequence::Preferences},
        {"quitAction", "Menu.Quit", "File menu: quits the application", QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit},
        {"keyboardShortcutsAction", "Menu.KeyboardShortcuts",
         "Help menu item that shows the keyboard shortcuts window; & marks the accelerator", QKeySequence(Qt::Key_F1),
         QKeySequence::UnknownKey},
    };
    return shortcuts;
}

// Names are compared by their characters, so any equal string will do, not just the same pointer.
const MenuShortcut& menuShortcut(const char* actionName) {
    for (const MenuShortcut& shortcut : menuShortcuts())
        if (!std::strcmp(shortcut.actionName, actionName)) return shortcut;
    Q_ASSERT_X(false, "menuShortcut", actionName);
    return menuShortcuts().front();
}

// QAction takes the first key as the primary one, hence the order. If the desktop also binds Quit
// to Ctrl+Q, the list still holds it once; the shortcuts window's entry has no standard key and
// yields F1 alone.
QList<QKeySequence> menuShortcutKeys(const MenuShortcut& shortcut) {
    QList<QKeySequence> keys{shortcut.key};
    if (shortcut.standardKey != QKeySequence::UnknownKey)
        for (const QKeySequence& key : QKeySequence::keyBindings(shortcut.standardKey))
            if (!key.isEmpty() && !keys.contains(key)) keys << key;
    return keys;
}

QString menuShortcutText(const MenuShortcut& shortcut) {
    QString text = foundation::localizedText(shortcut.textKey, shortcut.textComment);
    return text.remove(QLatin1Char('&'));
}

}  // namespace brimlux
