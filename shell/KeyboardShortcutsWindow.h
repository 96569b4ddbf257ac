// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace brimlux {

/// Lists the editor's keys and the strength panel's, as the editor defines
/// them, and the menu commands' keys, with what each does.
class KeyboardShortcutsWindow : public QDialog {
    Q_OBJECT
public:
    explicit KeyboardShortcutsWindow(QWidget* parent = nullptr);
};

}  // namespace brimlux
