// SPDX-License-Identifier: MIT
#include "platform/photos/Asset.h"

#include <QCryptographicHash>

namespace brimlux::photos {

std::string localIdentifierForPath(const std::string& relativePath) {
    // A content-free key: a rename is a removal plus an insertion, which is
    // what the grid needs anyway, and a rebuilt index hands out the same ids.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(relativePath), QCryptographicHash::Sha1);
    return digest.toHex().left(24).toStdString();
}

}  // namespace brimlux::photos
