// SPDX-License-Identifier: MIT
#include "platform/foundation/Device.h"

#include <QFile>
#include <QStringList>

namespace brimlux::foundation {
namespace {

QString phoneModel() { return QStringLiteral("iPhone"); }

QString readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Device-tree strings end in a NUL byte.
    return QString::fromUtf8(file.readAll()).remove(QChar(0)).trimmed();
}

QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

// A desktop's name for itself; never the phone model, which would switch the
// grid to the phone's layout.
QString desktopModel() {
    const QString product = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_name"));
    const bool meaningful = !product.isEmpty() && product != phoneModel() &&
                            !product.contains(QStringLiteral("To Be Filled"), Qt::CaseInsensitive) &&
                            !product.contains(QStringLiteral("System Product Name"), Qt::CaseInsensitive);
    return meaningful ? product : QStringLiteral("Linux PC");
}

QString computeDeviceModel() {
    const QString forced = qEnvironmentVariable("BRIMLUX_DEVICE_MODEL");
    if (!forced.isEmpty()) return forced;
    const QString fallback = desktopModel();
    // Phones have no DMI tables: their chassis is set by the administrator or
    // the device tree.
    const QString fromMachineInfo = deviceModelFromMachineInfo(readTrimmed(QStringLiteral("/etc/machine-info")), fallback);
    if (fromMachineInfo == phoneModel()) return fromMachineInfo;
    return deviceModelFromMachineInfo(
        QStringLiteral("CHASSIS=") + readTrimmed(QStringLiteral("/sys/firmware/devicetree/base/chassis-type")), fallback);
}

}  // namespace

QString deviceModelFromMachineInfo(const QString& machineInfoText, const QString& fallback) {
    QString chassis;
    for (const QString& rawLine : machineInfoText.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        if (line.left(equals).trimmed() == u"CHASSIS") chassis = unquoted(line.mid(equals + 1));  // the last one counts
    }
    return chassis.compare(u"handset", Qt::CaseInsensitive) == 0 ? phoneModel() : fallback;
}

QString deviceModel() {
    static const QString model = computeDeviceModel();
    return model;
}

}  // namespace brimlux::foundation
