// SPDX-License-Identifier: MIT
#include "shell/KeyboardShortcutsWindow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "editor/EditorShortcuts.h"
#include "platform/foundation/LocalizedString.h"
#include "shell/MenuShortcuts.h"

namespace brimlux {

using foundation::localizedText;

// Builds the whole dialog once, as a two-column grid with keys on the left and descriptions on the
// right. The rows come from the tables `editorShortcuts()` and `menuShortcuts()`, so a shortcut
// added there appears here without a change.
KeyboardShortcutsWindow::KeyboardShortcutsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("keyboardShortcutsWindow"));
    setWindowTitle(localizedText("Shortcuts.Title", "Title of the keyboard shortcuts window"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);
    // The next free grid row, shared by everything below. With three editor shortcuts, the heading
    // takes row 0, the shortcuts 1 to 3, the gap 4 and the next heading 5.
    int row = 0;
    auto heading = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        grid->addWidget(label, row++, 0, 1, 2);
    };
    // Only makes the label; the caller places it. Several keys for one command are joined with " /
    // ", and an empty list gives an empty label.
    auto keysOf = [this](const QList<QKeySequence>& keys) {
        QStringList names;
        for (const QKeySequence& key : keys) names << key.toString(QKeySequence::NativeText);
        auto* label = new QLabel(names.join(QStringLiteral(" / ")), this);
        label->setObjectName(QStringLiteral("shortcutKeys"));
        label->setStyleSheet(QStringLiteral("font-family: 'DejaVu Sans Mono', monospace;"));
        return label;
    };
    // Two passes over the same table: the editor's own keys first, then the strength panel's.
    for (bool panel : {false, true}) {
        // No gap before the very first heading.
        if (row > 0) grid->setRowMinimumHeight(row++, 10);
        heading(panel
                    ? localizedText("Shortcuts.StrengthPanel", "Keyboard shortcuts window: heading of the strength panel's keys")
                    : localizedText("Shortcuts.Editor", "Keyboard shortcuts window: heading of the editor's keys"));
        for (const EditorShortcut& shortcut : editorShortcuts()) {
            if (shortcut.inStrengthPanel != panel) continue;
            grid->addWidget(keysOf(shortcut.keys), row, 0);
            grid->addWidget(new QLabel(localizedText(shortcut.descriptionKey, shortcut.descriptionComment), this), row, 1);
            ++row;
        }
    }
    grid->setRowMinimumHeight(row++, 10);
    heading(localizedText("Shortcuts.Menus", "Keyboard shortcuts window: heading of the menu commands' keys"));
    for (const MenuShortcut& shortcut : menuShortcuts()) {
        auto* keysLabel = keysOf(menuShortcutKeys(shortcut));
        // Which menu action these keys belong to, for whoever checks them.
        keysLabel->setProperty("menuAction", QLatin1String(shortcut.actionName));
        grid->addWidget(keysLabel, row, 0);
        grid->addWidget(new QLabel(menuShortcutText(shortcut), this), row, 1);
        ++row;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the box reports it as `rejected`.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace brimlux
