// SPDX-License-Identifier: MIT
#include "platform/foundation/ApplicationFolders.h"

#include <QStandardPaths>

namespace brimlux::foundation {

// Works out the folder anew on each call; an empty BRIMLUX_DATA_DIR counts as unset, and a chosen
// folder gets no "/brimlux" suffix.
QString applicationDataFolder() {
    const QString chosen = qEnvironmentVariable("BRIMLUX_DATA_DIR");
    if (!chosen.isEmpty()) return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/brimlux");
}

}  // namespace brimlux::foundation
