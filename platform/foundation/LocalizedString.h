// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace brimlux::foundation {

/// The text for `key` in the application's string table for the current
/// language (English when the system's language has no table), looked up with
/// its translator's comment. A key that has no text yields the key itself.
/// Safe to call from any thread.
std::string localizedString(const char* key, const char* comment);

/// Chooses the table by language code ("en", "de", ...); an unknown code
/// selects English. The system's locale is the default.
void setLocalizationLanguage(const std::string& languageCode);

}  // namespace brimlux::foundation
