// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

namespace brimlux::foundation {

/// The analytics log's default file: "<$BRIMLUX_DATA_DIR or
/// XDG_DATA_HOME/brimlux>/analytics/events.jsonl".
QString defaultAnalyticsLogPath();

/// The current time as ISO 8601 in UTC with milliseconds.
QString analyticsTimestamp();

/// Appends `record` as one compact JSON line to `path`, creating the file and
/// its folder when missing. Each line goes out in a single write() under a
/// process-wide lock, so lines from concurrent callers never interleave.
/// False when the file cannot be written.
bool appendAnalyticsRecord(const QString& path, const QJsonObject& record);

}  // namespace brimlux::foundation
