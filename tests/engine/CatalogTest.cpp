// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <set>

#include "engine/Dust.h"
#include "engine/FilterType.h"
#include "platform/foundation/LocalizedString.h"

namespace brimlux::engine {
namespace {

// Pins the catalogue that the rest of the engine looks filters up in: strip order, display names,
// lookup image names, categories and dust textures. A filter has two names that often differ, its
// enum case and the name shown, so case L31 is shown as "L12". The tests check both directions,
// from filter to name and from name back to filter. Subtitles also depend on the current language,
// which the tests set themselves.
TEST(Catalog, OrderAndDisplayNames) {
    const auto& all = allFilters();
    std::vector<std::string> names;
    std::set<FilterType> seen;
    for (FilterType f : all) {
        names.push_back(displayName(f));
        seen.insert(f);
    }
    // The comparison below fixes the list at 33 entries, so 33 distinct values here mean that no
    // filter is listed twice.
    EXPECT_EQ(seen.size(), 33u);
    const std::vector<std::string> expected = {"L1",  "L2",  "L3",  "L4",  "S7",  "L5", "L6", "L7", "L8", "L9", "L10",
                                               "L11", "L12", "L13", "L14", "L15", "S1", "S3", "S2", "S4", "S5", "R7",
                                               "R8",  "S6",  "R1",  "R2",  "R3",  "R4", "S8", "S9", "R5", "R6", "R9"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(all[12], FilterType::L31);
    EXPECT_EQ(all[15], FilterType::L34);
    EXPECT_EQ(all[17], FilterType::L16);
    EXPECT_EQ(all[18], FilterType::L15);
    EXPECT_EQ(all.back(), FilterType::L30);
}

TEST(Catalog, LookupImageNamesAreCaseNames) {
    EXPECT_EQ(lutImageName(FilterType::L31), "L31");
    EXPECT_EQ(displayName(FilterType::L31), "L12");
    // "L12" is only a display name, so an image name equal to it would mean the two kinds of name
    // were mixed up.
    for (FilterType f : allFilters()) EXPECT_NE(lutImageName(f), "L12");
}

TEST(Catalog, CategoriesAndLocalizedSubtitles) {
    foundation::setLocalizationLanguage("en");
    struct Case {
        FilterType filter;
        const char* english;
    };
    for (const Case& c : {Case{FilterType::L1, "Lifestyle"}, Case{FilterType::L2, "City"}, Case{FilterType::L5, "Nature"},
                          Case{FilterType::L3, "Selfie"}, Case{FilterType::L30, "Selfie"}})
        EXPECT_EQ(subtitle(c.filter), c.english);
    // Tools print the category without the string tables; in English they say
    // what the app's strip says.
    for (FilterType f : allFilters()) EXPECT_EQ(categoryName(category(f)), subtitle(f)) << displayName(f);
    // Indexed by the enum's integer value, so the categories must stay within 0 to 3. The four
    // counts add up to the 33 filters.
    int counts[4] = {};
    for (FilterType f : allFilters()) ++counts[int(category(f))];
    EXPECT_EQ(counts[int(FilterCategory::lifestyle)], 8);
    EXPECT_EQ(counts[int(FilterCategory::city)], 7);
    EXPECT_EQ(counts[int(FilterCategory::nature)], 6);
    EXPECT_EQ(counts[int(FilterCategory::selfie)], 12);

    foundation::setLocalizationLanguage("de");
    EXPECT_EQ(subtitle(FilterType::L2), "Stadt");
    // The language outlasts the call, so it is put back before anything else reads a text.
    foundation::setLocalizationLanguage("en");
    // A key without a text shows the key itself.
    EXPECT_EQ(foundation::localizedString("Filter:Unknown", "no such key"), "Filter:Unknown");
}

TEST(Catalog, DustTexturesAndNames) {
    EXPECT_FALSE(textureName(Dust::D0).has_value());
    EXPECT_EQ(textureName(Dust::D3), "D3");
    EXPECT_EQ(dustNamed("D5"), Dust::D5);
    EXPECT_FALSE(dustNamed("D6"));
}

TEST(Catalog, FiltersAreNamedByDisplayNameOrCase) {
    // Display names are tried before case names; the "case:" prefix skips the display names.
    EXPECT_EQ(filterNamed("S7"), FilterType::L5);
    EXPECT_EQ(filterNamed("L5"), FilterType::L6);  // what the strip shows as "L5"
    EXPECT_EQ(filterNamed("case:L5"), FilterType::L5);
    EXPECT_EQ(filterNamed("L34"), FilterType::L34);  // no display name is "L34"
    EXPECT_EQ(filterNamed("L12"), FilterType::L31);
    EXPECT_FALSE(filterNamed("case:L12"));
    EXPECT_FALSE(filterNamed("X1"));
}

}  // namespace
}  // namespace brimlux::engine
