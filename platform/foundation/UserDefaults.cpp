// SPDX-License-Identifier: MIT
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace brimlux::foundation {
namespace {

/// QSettings keeps one shared cache per file behind locks of its own; every
/// instance takes this one process-wide lock as well, so no two of them ever
/// read or write a settings file at the same time, whichever file it is.
std::mutex& settingsFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

/// The settings hold the user's answers and keys, so like the analytics log
/// they are for the user alone. A missing file is made private before QSettings
/// first writes it (its save keeps the mode of the file it replaces); a file
/// from an older version, or one another program rewrote, is made private again.
/// Called with settingsFilesMutex() held.
class PrivateFile {
public:
    explicit PrivateFile(const QString& path) : name_(QFile::encodeName(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const int fd = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    ~PrivateFile() {
        struct stat info {};
        if (::stat(name_.constData(), &info) == 0 && (info.st_mode & 07777) != 0600) ::chmod(name_.constData(), 0600);
    }
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

private:
    const QByteArray name_;
};

}  // namespace

// A QSettings object is not thread-safe and defers its writes to its thread's
// event loop, so each access opens a short-lived one: it re-reads the file if
// it changed and writes it back when it goes out of scope.

QString UserDefaults::standardPath() {
    const QString fromEnvironment = qEnvironmentVariable("BRIMLUX_SETTINGS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    // The generic location does not depend on the application's organisation
    // and name, which the command-line tools and tests never set.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brimlux/brimlux.conf");
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(standardPath());
    return defaults;
}

UserDefaults::UserDefaults(QString iniPath) : path_(std::move(iniPath)) {}

QString UserDefaults::path() const { return path_; }

QVariant UserDefaults::objectForKey(const QString& key) const {
    std::lock_guard lock(settingsFilesMutex());
    return QSettings(path_, QSettings::IniFormat).value(key);
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    std::lock_guard lock(settingsFilesMutex());
    const PrivateFile privateFile(path_);
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void UserDefaults::removeObjectForKey(const QString& key) {
    std::lock_guard lock(settingsFilesMutex());
    const PrivateFile privateFile(path_);
    QSettings settings(path_, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

int UserDefaults::integerForKey(const QString& key) const {
    bool ok = false;
    const int value = objectForKey(key).toInt(&ok);
    return ok ? value : 0;
}

void UserDefaults::setInteger(int value, const QString& key) { setObject(value, key); }

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

void UserDefaults::setString(const QString& value, const QString& key) { setObject(value, key); }

bool UserDefaults::boolForKey(const QString& key) const {
    const QString text = objectForKey(key).toString().trimmed().toLower();
    return text == u"true" || text == u"yes" || text == u"1";
}

void UserDefaults::setBool(bool value, const QString& key) { setObject(value, key); }

bool UserDefaults::synchronize() {
    std::lock_guard lock(settingsFilesMutex());
    QSettings settings(path_, QSettings::IniFormat);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace brimlux::foundation
