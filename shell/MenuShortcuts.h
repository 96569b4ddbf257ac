// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace brimlux {

/// A menu command that has keys. The desktop's standard keys for a command
/// can be empty (a plain X session defines no Preferences key), so each also
/// names the key we mean.
struct MenuShortcut {
    const char* actionName;  ///< the object name of the menu's action
    const char* textKey;     ///< its menu text in the string tables
    const char* textComment;
    QKeySequence key;
    QKeySequence::StandardKey standardKey;
};

/// The menu commands with keys, in the order the menus show them.
const std::vector<MenuShortcut>& menuShortcuts();
/// The command of that action name; it must be one of menuShortcuts().
const MenuShortcut& menuShortcut(const char* actionName);
/// The key we mean first, then any other the desktop gives the same command.
QList<QKeySequence> menuShortcutKeys(const MenuShortcut& shortcut);
/// The command's menu text without its accelerator mark, as a list shows it.
QString menuShortcutText(const MenuShortcut& shortcut);

}  // namespace brimlux
