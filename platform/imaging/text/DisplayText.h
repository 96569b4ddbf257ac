// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brimlux::imaging {

/// Text from a file made fit to show: invalid UTF-8, control and direction
/// characters dropped, runs of spaces made one, trimmed, cut after
/// `maxCharacters` characters with an ellipsis.
std::string cleanForDisplay(std::string_view text, size_t maxCharacters = 48);

}  // namespace brimlux::imaging
