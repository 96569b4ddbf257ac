// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <mutex>

namespace brimlux::foundation {

/// The application's preferences: one INI file of keyed values. Every read
/// looks at the file and every write reaches it before the call returns, so
/// other readers of the same file (the photo library keeps its authorization
/// answer there) and other instances always agree with this one.
/// Safe to call from any thread.
class UserDefaults {
public:
    /// The application's own file: $BRIMLUX_SETTINGS when set, otherwise
    /// "<XDG_CONFIG_HOME or ~/.config>/brimlux/brimlux.conf".
    static UserDefaults& standard();
    static QString standardPath();

    /// Reads and writes `iniPath`; its folder is created on the first write.
    explicit UserDefaults(QString iniPath);

    QString path() const;

    /// 0 when the key is absent or its value is not a whole number.
    int integerForKey(const QString& key) const;
    void setInteger(int value, const QString& key);

    /// Empty when the key is absent.
    QString stringForKey(const QString& key) const;
    void setString(const QString& value, const QString& key);

    /// False when the key is absent.
    bool boolForKey(const QString& key) const;
    void setBool(bool value, const QString& key);

    /// An invalid QVariant when the key is absent. Values read back from the
    /// file are strings (or string lists): INI keeps no types.
    QVariant objectForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    /// Writes are already on disk when they return; this only re-reads the
    /// file and reports whether it is usable.
    bool synchronize();

private:
    const QString path_;
};

}  // namespace brimlux::foundation
