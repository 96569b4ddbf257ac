// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"

namespace brimlux::foundation {
namespace {

// Checks how the version and other entries are read from an info dictionary, first for the main
// bundle and then for bundles built by hand. The main bundle can be replaced for the whole
// process, so the test that does so must put the real one back for the others.
TEST(Bundle, MainDescribesThisBuild) {
    const Bundle& bundle = Bundle::main();
    ASSERT_TRUE(bundle.infoDictionary().has_value());
    EXPECT_EQ(bundle.shortVersionString(), QStringLiteral(BRIMLUX_EXPECTED_VERSION));
    struct Case {
        const char* key;
        QString value;
    };
    const Case cases[] = {{"CFBundleShortVersionString", QStringLiteral(BRIMLUX_EXPECTED_VERSION)},
                          {"CFBundleVersion", QStringLiteral(BRIMLUX_EXPECTED_VERSION)},
                          {"CFBundleName", QStringLiteral("Brimlux")},
                          {"CFBundleIdentifier", QStringLiteral("org.brimlux.Brimlux")}};
    for (const Case& c : cases) EXPECT_EQ(bundle.objectForInfoDictionaryKey(QString::fromLatin1(c.key)), c.value) << c.key;
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(QStringLiteral("NoSuchKey")), std::nullopt);
}

TEST(Bundle, VersionIsEmptyWithoutAnInfoDictionaryOrItsEntry) {
    const Bundle none(std::nullopt);
    // A missing dictionary and a dictionary without the version both give an empty version string,
    // while the general lookup reports absence as nullopt. A null QString equals an empty one, so
    // these checks accept either.
    EXPECT_FALSE(none.infoDictionary().has_value());
    EXPECT_EQ(none.shortVersionString(), QString());
    EXPECT_EQ(none.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")), std::nullopt);

    const Bundle withoutVersion(Bundle::InfoDictionary{{QStringLiteral("CFBundleName"), QStringLiteral("Brimlux")}});
    EXPECT_EQ(withoutVersion.shortVersionString(), QString());
}

TEST(Bundle, ATestCanStandInForTheMainBundle) {
    Bundle::setMainForTesting(
        Bundle(Bundle::InfoDictionary{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.8")}}));
    EXPECT_EQ(Bundle::main().shortVersionString(), QStringLiteral("9.8"));
    Bundle::setMainForTesting(Bundle(std::nullopt));
    EXPECT_EQ(Bundle::main().shortVersionString(), QString());
    Bundle::setMainForTesting(std::nullopt);
    EXPECT_EQ(Bundle::main().shortVersionString(), QStringLiteral(BRIMLUX_EXPECTED_VERSION));
}

}  // namespace
}  // namespace brimlux::foundation
