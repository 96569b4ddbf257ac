// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

namespace brimlux::foundation {

/// The text for `key` in the application's string table for the current
/// language (English when the system's language has no table). `comment` is
/// the translator's note stored with the key; the key alone finds the text.
/// A key that has no text yields the key itself. Safe to call from any thread.
std::string localizedString(const char* key, const char* comment);

/// The same text as a QString, for widgets.
QString localizedText(const char* key, const char* comment);

/// Chooses the table by language code ("en", "de", ...); an unknown code
/// selects English. The system's locale is the default.
void setLocalizationLanguage(const std::string& languageCode);

}  // namespace brimlux::foundation
