// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "tests/support/Fixtures.h"

namespace brimlux::test {

/// The folder of generated stand-in assets the engine tests run against (set as
/// $BRIMLUX_ASSETS before any test): lookup images L1..L34 that each shift the
/// colours a little differently, and 1000 × 1000 dust textures D1..D5 whose
/// red and green encode the position (red = x / 4, green = y / 4 from the top).
const std::string& testAssetFolder();

/// Writes `bitmap` as a PNG named `name` into the test asset folder.
void writeTestAsset(const std::string& name, const Bitmap& bitmap);

}  // namespace brimlux::test
