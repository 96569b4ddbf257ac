// SPDX-License-Identifier: MIT
// The strip's data alone: what a new reading of the person's looks changes,
// and where the applied look and the confirmed strengths go.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include "editor/FiltersStripModel.h"

using namespace brimlux;
using engine::Look;

namespace {

// The path is made up from the name, so two calls with the same name give looks that compare
// equal. No such file has to exist, because the tests supply the stamps themselves.
Look personal(const std::string& name) { return Look(engine::PersonalLook{name, "/looks/" + name + ".cube"}); }

}  // namespace

// Every case starts from the personal looks "a" and "b" behind the built-in ones, with "b"
// applied, and then reloads with another list. What the reload reports is checked first, then what
// the model has kept.
TEST(FiltersStripModel, ReloadSaysWhatChangedAndKeepsTheAppliedLook) {
    const size_t builtIn = engine::builtInLooks().size();
    // A look can be in both lists: "added" holds the new or rewritten ones, "changed" holds those
    // and the removed ones.
    struct Case {
        const char* what;
        std::vector<Look> after;
        std::vector<std::string> replaced;  // files written anew under the same name
        std::vector<Look> added, changed;
        bool appliedGone;
        int appliedItem;  // where the applied look ("b") is after, -1 when gone
    };
    // Personal looks follow the built-in ones, so "a" is item builtIn and "b" is builtIn + 1. With
    // "0" put in front, "b" moves to builtIn + 2; with "a" removed it moves to builtIn.
    const std::vector<Case> cases{
        {"a look added before the applied one",
         {personal("0"), personal("a"), personal("b")},
         {},
         {personal("0")},
         {personal("0")},
         false,
         int(builtIn) + 2},
        {"another look removed", {personal("b")}, {}, {}, {personal("a")}, false, int(builtIn)},
        {"the applied look removed", {personal("a")}, {}, {}, {personal("b")}, true, -1},
        {"the applied look's file replaced",
         {personal("a"), personal("b")},
         {"b"},
         {personal("b")},
         {personal("b")},
         false,
         int(builtIn) + 1},
        {"nothing changed", {personal("a"), personal("b")}, {}, {}, {}, false, int(builtIn) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> stamps;
        // The map is captured by reference, so stamps altered later are seen by the next reload; a
        // name without an entry gives an empty stamp. The lambda dereferences personal(), so it
        // relies on being asked about personal looks only.
        FiltersStripModel model({personal("a"), personal("b")}, [&](const Look& look) { return stamps[look.personal()->name]; });
        ASSERT_EQ(model.looks().size(), builtIn + 2);
        model.setApplied(ui::IndexPath{0, int(builtIn) + 1});
        // All three strengths differ from the default of 100, so a strength lost or reset by
        // mistake shows up below.
        model.confirmIntensity(personal("b"), 40);
        model.confirmIntensity(personal("a"), 70);
        model.confirmIntensity(engine::allFilters()[3], 20);
        // Changed after the model was built and before the reload: only a difference between the
        // old and the new stamp reveals a file replaced under an unchanged name.
        for (const std::string& name : c.replaced) stamps[name] = "written again";

        const FiltersStripModel::Reload reload = model.reload(c.after);
        EXPECT_EQ(reload.added, c.added);
        EXPECT_EQ(reload.changed, c.changed);
        EXPECT_EQ(reload.appliedGone, c.appliedGone);
        EXPECT_EQ(model.looks().size(), builtIn + c.after.size());
        if (c.appliedItem < 0) {
            EXPECT_FALSE(model.applied());
        } else {
            ASSERT_TRUE(model.applied());
            EXPECT_EQ(model.applied()->item, c.appliedItem);
            // The index alone could point at the wrong look after a shift, so the look found there
            // is compared too.
            EXPECT_EQ(model.appliedLook(), personal("b"));
        }
        // A changed look's strength goes with it; the others' stay.
        for (const Look& look : c.changed) EXPECT_EQ(model.confirmedIntensity(look), 100);
        EXPECT_EQ(model.confirmedIntensity(engine::allFilters()[3]), 20);
        if (std::find(c.changed.begin(), c.changed.end(), personal("b")) == c.changed.end()) {
            EXPECT_EQ(model.confirmedIntensity(personal("b")), 40);
        }
    }
}

TEST(FiltersStripModel, ItemsAndStrengths) {
    FiltersStripModel model({}, [](const Look&) { return std::string(); });
    EXPECT_EQ(model.numberOfItems(0), int(engine::builtInLooks().size()));
    // The strip has one section, numbered 0; any other number, negative ones included, must give 0
    // items.
    EXPECT_EQ(model.numberOfItems(1), 0);
    EXPECT_EQ(model.numberOfItems(-1), 0);
    EXPECT_EQ(model.lookAt({0, 2}), engine::builtInLooks()[2]);
    EXPECT_EQ(model.confirmedIntensity(engine::allFilters()[0]), 100);
    // 0 is a real strength and must not be taken for "none confirmed", which would read as 100.
    model.confirmIntensity(engine::allFilters()[0], 0);
    EXPECT_EQ(model.confirmedIntensity(engine::allFilters()[0]), 0);
    EXPECT_FALSE(model.applied());
}
