// SPDX-License-Identifier: MIT
#include "platform/foundation/Bundle.h"

#include <memory>

#include "platform/foundation/BuildInfo.h"

namespace brimlux::foundation {
namespace {

// Holds the build's own bundle, filled once from the build macros on first use, beside an optional
// replacement that main() checks first on every call. Key lookups read the dictionary of whichever
// bundle they are called on. A missing dictionary and a missing key both give nullopt, which the
// version accessor turns into an empty string.
const Bundle& buildBundle() {
    static const Bundle bundle(Bundle::InfoDictionary{
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(BRIMLUX_BUILD_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(BRIMLUX_BUILD_NUMBER)},
        {QStringLiteral("CFBundleName"), QStringLiteral("Brimlux")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.brimlux.Brimlux")},
    });
    return bundle;
}

// Only tests write this, between uses of main(); see setMainForTesting.
std::unique_ptr<Bundle>& bundleForTesting() {
    static std::unique_ptr<Bundle> bundle;
    return bundle;
}

}  // namespace

const Bundle& Bundle::main() {
    const auto& replacement = bundleForTesting();
    return replacement ? *replacement : buildBundle();
}

void Bundle::setMainForTesting(std::optional<Bundle> bundle) {
    // Assigning destroys the previous replacement, so references main() returned to it must no
    // longer be used. A Bundle without a dictionary still counts as a replacement, unlike nullopt.
    bundleForTesting() = bundle ? std::make_unique<Bundle>(std::move(*bundle)) : nullptr;
}

Bundle::Bundle(std::optional<InfoDictionary> infoDictionary) : info_(std::move(infoDictionary)) {}

const std::optional<Bundle::InfoDictionary>& Bundle::infoDictionary() const { return info_; }

std::optional<QString> Bundle::objectForInfoDictionaryKey(const QString& key) const {
    if (!info_) return std::nullopt;
    const auto it = info_->find(key);
    if (it == info_->end()) return std::nullopt;
    return it->second;
}

QString Bundle::shortVersionString() const {
    return objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).value_or(QString());
}

}  // namespace brimlux::foundation
