// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include "platform/imaging/Picture.h"

namespace brimlux::ui {

/// The upright QImage of a picture. An upright picture shares its pixels (the
/// QImage keeps the bitmap alive); a turned one is turned into new pixels.
QImage toQImage(const imaging::Picture& picture);

}  // namespace brimlux::ui
