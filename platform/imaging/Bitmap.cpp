// SPDX-License-Identifier: MIT
#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging {

// Checks every fourth byte from offset 3, stopping at the first that is not 255; an empty bitmap
// counts as opaque.
bool Bitmap::isOpaque() const {
    const uint8_t* p = data();
    const size_t n = byteSize();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return true;
}

}  // namespace brimlux::imaging
