// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <map>
#include <optional>

namespace brimlux::foundation {

/// What the application knows about its own build, as an information
/// dictionary: "CFBundleShortVersionString" (the project version),
/// "CFBundleVersion" (the build number), "CFBundleName", "CFBundleIdentifier".
class Bundle {
public:
    using InfoDictionary = std::map<QString, QString>;

    /// The running application's bundle, or the one a test put in its place.
    static const Bundle& main();
    /// Replaces what main() returns; nullopt restores the build's own. Call it
    /// only while no other thread uses main().
    static void setMainForTesting(std::optional<Bundle> bundle);

    /// nullopt: a bundle without an information dictionary.
    explicit Bundle(std::optional<InfoDictionary> infoDictionary);

    const std::optional<InfoDictionary>& infoDictionary() const;
    std::optional<QString> objectForInfoDictionaryKey(const QString& key) const;
    /// "CFBundleShortVersionString"; empty without an information dictionary
    /// or without that entry.
    QString shortVersionString() const;

private:
    std::optional<InfoDictionary> info_;
};

}  // namespace brimlux::foundation
