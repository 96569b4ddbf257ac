// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace brimlux::ui {

/// Texts a Designer form leaves to the string table: every widget under
/// `root` (itself included) with a "localizedTextKey" property gets the
/// table's text for that key (with its "localizedTextComment") as its "text".
/// View controllers do this when their form has been loaded.
void localizeFormTexts(QWidget& root);

}  // namespace brimlux::ui
