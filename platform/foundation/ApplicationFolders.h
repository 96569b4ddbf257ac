// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brimlux::foundation {

/// Where the application keeps its own data (the library index, the analytics
/// log): $BRIMLUX_DATA_DIR when set, else "<XDG_DATA_HOME or ~/.local/share>/brimlux".
QString applicationDataFolder();

}  // namespace brimlux::foundation
