// SPDX-License-Identifier: MIT
#include "platform/foundation/AnalyticsLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/foundation/ApplicationFolders.h"

namespace brimlux::foundation {

// Turns JSON records into lines of a log file, opening and closing the file for each record so
// that no descriptor outlives a call.
QString defaultAnalyticsLogPath() { return applicationDataFolder() + QStringLiteral("/analytics/events.jsonl"); }

QString analyticsTimestamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

bool appendAnalyticsRecord(const QString& path, const QJsonObject& record) {
    // Compact output has no raw line breaks, as those inside strings are escaped, so the newline
    // added here is the only one.
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    const QByteArray fileName = QFile::encodeName(path);

    static std::mutex mutex;  // one writer at a time for every log file of the process
    std::lock_guard lock(mutex);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_APPEND puts each write at the current end of the file; mode 0600 applies only when the
    // file is created.
    const int fd = ::open(fileName.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        // An interrupted call wrote nothing and is repeated.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= written;
    }
    ::close(fd);
    return left == 0;
}

}  // namespace brimlux::foundation
