// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brimlux::foundation {

/// The model string of this machine: "iPhone" on a phone (a handset chassis),
/// otherwise the computer's product name or "Linux PC". $BRIMLUX_DEVICE_MODEL,
/// when set, wins (demos and tests). Read once per process.
QString deviceModel();

/// The model for the text of a machine-info file (KEY=VALUE lines, values
/// optionally quoted): "iPhone" when CHASSIS is "handset", else `fallback`.
QString deviceModelFromMachineInfo(const QString& machineInfoText, const QString& fallback);

}  // namespace brimlux::foundation
