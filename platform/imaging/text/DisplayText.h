// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brimlux::imaging {

/// Text from a file made fit to show: invalid UTF-8, control and direction
/// characters dropped, runs of spaces made one, trimmed, cut after
/// `maxCharacters` characters with an ellipsis.
std::string cleanForDisplay(std::string_view text, size_t maxCharacters = 48);

/// Text for a terminal, whole: control characters (escape sequences among
/// them), marks that reorder text and bytes that are not UTF-8 are written as
/// \xNN or \uNNNN instead of acting on the terminal.
std::string escapeForTerminal(std::string_view text);

}  // namespace brimlux::imaging
