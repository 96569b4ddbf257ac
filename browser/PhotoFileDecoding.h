// SPDX-License-Identifier: MIT
#pragma once

#include <QSizeF>

#include <string>

#include "platform/imaging/Picture.h"
#include "platform/imaging/Result.h"

namespace brimlux {

/// The photo file at `path`, upright, at the size the editor shows it in a
/// `rootView` (points) on a screen of `scale` pixels per point: decoded as
/// small as the codec allows, then reduced once. Safe on any thread. The error
/// names the file and says why it cannot be shown.
Result<imaging::Picture> decodePhotoForEditor(const std::string& path, QSizeF rootView, double scale);

}  // namespace brimlux
