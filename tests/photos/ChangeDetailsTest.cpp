// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "platform/dispatch/RunLoop.h"
#include "platform/photos/ChangeDetails.h"
#include "platform/photos/LibraryWatcher.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using Ids = std::vector<std::string>;

/// Does to `before` what a grid's batch update does with the details.
Ids applyChanges(const Ids& before, const Ids& after, const IndexChanges& c) {
    // A move counts as a removal at its old index and an insertion at its new one. For a b c d
    // with the move {2, 0}, c leaves index 2 and comes back at index 0, giving c a b d.
    std::vector<size_t> removals = c.removed, insertions = c.inserted;
    for (const Move& m : c.moves) removals.push_back(m.from), insertions.push_back(m.to);
    // Removal indexes refer to the old list. Erasing from the highest down leaves the lower
    // indexes valid; going upwards, the first erase would shift all later ones.
    std::sort(removals.rbegin(), removals.rend());
    // Insertion indexes refer to the finished list, so they go in ascending: an index is right
    // only once everything in front of it is in place.
    std::sort(insertions.begin(), insertions.end());
    // After the sort equal indexes are neighbours. A move whose source is also listed as removed
    // is caught here, since applying both would erase an unrelated item.
    EXPECT_EQ(std::adjacent_find(removals.begin(), removals.end()), removals.end()) << "an index removed twice";
    Ids list = before;
    for (size_t i : removals) list.erase(list.begin() + std::ptrdiff_t(i));
    for (size_t i : insertions) {
        EXPECT_LE(i, list.size());
        // EXPECT_LE records a failure without leaving the function, so the position is clamped to
        // the end of the list to keep the insert within it.
        list.insert(list.begin() + std::ptrdiff_t(std::min(i, list.size())), after[std::min(i, after.size() - 1)]);
    }
    return list;
}

/// What a grid reloads after applying the batch: the identifiers at the changed
/// indexes of the new list. Also checks the indexes are ascending and distinct.
std::set<std::string> reloadedAfterBatch(const Ids& after, const IndexChanges& c) {
    // With greater_equal the search finds a neighbouring pair that is equal or descending, so {0,
    // 2, 2} fails as well as {2, 0}.
    EXPECT_TRUE(std::adjacent_find(c.changed.begin(), c.changed.end(), std::greater_equal<>()) == c.changed.end())
        << "changed indexes not ascending";
    std::set<std::string> ids;
    for (size_t i : c.changed) {
        EXPECT_LT(i, after.size());
        // The expectation above does not stop the loop, so an index past the end must be skipped
        // before it is used.
        if (i < after.size()) ids.insert(after[i]);
    }
    return ids;
}

/// The identifiers a grid must reload: changed ones it already shows.
std::set<std::string> changedAndKept(const Ids& before, const Ids& after, const std::set<std::string>& changed) {
    std::set<std::string> ids;
    // An item found only in the new list is loaded by its insertion, and one found only in the old
    // list is gone, so neither needs a reload. With c and n changed, a b c becoming n c a asks for
    // c alone.
    for (const auto& id : changed)
        if (std::count(before.begin(), before.end(), id) && std::count(after.begin(), after.end(), id)) ids.insert(id);
    return ids;
}

// Checks a diff in three ways: against index lists written by hand, by applying it to the old
// list, and by the set of items it makes a grid reload.
TEST(ChangeDetails, NamedCases) {
    struct Case {
        const char* name;
        Ids before, after;
        std::set<std::string> changed;
        // `removed` and the first number of a move index the old list; `inserted`, `changedIdx`
        // and the second number of a move index the new one.
        std::vector<size_t> removed, inserted, changedIdx;
        std::vector<Move> moves;
    };
    // Take the row that ends in d a b e c. Removing 4 and 3 from a b c d e leaves a b c; inserting
    // d at 0 gives d a b c, and e at 3 gives d a b e c. The changed d and b then sit at 0 and 2.
    const Case cases[] = {
        {"nothing", {"a", "b"}, {"a", "b"}, {}, {}, {}, {}, {}},
        {"insert at front", {"a", "b"}, {"n", "a", "b"}, {}, {}, {0}, {}, {}},
        {"remove two", {"a", "b", "c", "d"}, {"b", "d"}, {}, {0, 2}, {}, {}, {}},
        {"content change", {"a", "b", "c"}, {"a", "b", "c"}, {"b"}, {}, {}, {1}, {}},
        {"rename is a removal and an insertion", {"a", "old", "c"}, {"a", "c", "new"}, {}, {1}, {2}, {}, {}},
        {"date change moves one", {"a", "b", "c", "d"}, {"c", "a", "b", "d"}, {"c"}, {}, {}, {0}, {{2, 0}}},
        {"moved and changed beside moved and changed in place",
         {"a", "b", "c", "d", "e"},
         {"d", "a", "b", "e", "c"},
         {"d", "b"},
         {},
         {},
         {0, 2},
         {{3, 0}, {4, 3}}},
        {"changed and moved past a removal and an insertion",
         {"a", "b", "c"},
         {"n", "c", "a"},
         {"c", "n"},
         {1},
         {0},
         {1},
         {{2, 1}}},
        {"everything new", {"a"}, {"b"}, {}, {0}, {0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexChanges d = diffIdentifiers(c.before, c.after, c.changed);
        EXPECT_EQ(d.removed, c.removed);
        EXPECT_EQ(d.inserted, c.inserted);
        EXPECT_EQ(d.changed, c.changedIdx);
        EXPECT_EQ(d.moves, c.moves);
        // This also guards the table itself: a row whose hand-written indexes do not lead from
        // `before` to `after` cannot pass both this and the comparisons above.
        EXPECT_EQ(applyChanges(c.before, c.after, d), c.after);
        EXPECT_EQ(reloadedAfterBatch(c.after, d), changedAndKept(c.before, c.after, c.changed));
    }
}

// There are no expected indexes here. Any set of moves is accepted as long as the batch rebuilds
// the new list and reloads exactly the kept items that changed.
TEST(ChangeDetails, ApplyingRandomDetailsToTheOldListGivesTheNewOne) {
    // A fixed seed makes a failing round come back on the next run, so the round number in the
    // message is enough to find it.
    std::mt19937 random(20261213);
    size_t movedAndChanged = 0;
    for (int round = 0; round < 2000; ++round) {
        // Between 1 and 40 identifiers. The small sizes also bring up empty lists and lists with
        // nothing in common.
        const int universe = 1 + int(random() % 40);
        Ids before, after;
        for (int i = 0; i < universe; ++i) {
            // Two draws with a two in three chance each, so an identifier can be in both lists, in
            // one of them or in neither.
            if (random() % 3) before.push_back("id" + std::to_string(i));
            if (random() % 3) after.push_back("id" + std::to_string(i));
        }
        std::shuffle(before.begin(), before.end(), random);
        std::shuffle(after.begin(), after.end(), random);
        // Mostly small reorders, like a rescan: sort most of the new list by the old order.
        if (round % 2) {
            // Identifiers missing from the old list all compare as its end, so they gather behind
            // the kept ones in their shuffled order. From old b a c and new x c b, the result is b
            // c x.
            std::stable_sort(after.begin(), after.end(), [&](const std::string& x, const std::string& y) {
                auto px = std::find(before.begin(), before.end(), x), py = std::find(before.begin(), before.end(), y);
                return px < py;
            });
            // One swap puts at most two items out of order, and none when both draws hit the same
            // index. The size check also keeps the modulus from being zero.
            if (after.size() > 2) std::swap(after[random() % after.size()], after[random() % after.size()]);
        }
        std::set<std::string> changed;
        // Marks about a quarter of the new list, newly inserted items included; those must not
        // count as reloads, which changedAndKept sorts out.
        for (const auto& id : after)
            if (random() % 4 == 0) changed.insert(id);
        const IndexChanges d = diffIdentifiers(before, after, changed);
        ASSERT_EQ(applyChanges(before, after, d), after) << "round " << round;
        ASSERT_EQ(reloadedAfterBatch(after, d), changedAndKept(before, after, changed)) << "round " << round;
        // Adds 0 or 1 for each move, depending on whether the moved item is also marked as
        // changed.
        for (const Move& m : d.moves) movedAndChanged += changed.count(after[m.to]);
    }
    EXPECT_GT(movedAndChanged, 100u);  // the lists above do exercise items that both move and change
}

// Makes five kinds of change on disk, then checks that a single rescan reports them as one batch
// relative to a fetch the observer already held.
TEST(ChangeDetails, ObserversGetDetailsForTheirFetchAfterARescan) {
    test::LibrarySandbox box;
    constexpr int64_t t = 1'650'000'000;
    // Fetches list the newest date first, so falling dates put the files in the order a b c d e.
    // The files written later get dates that fix their new places in the same way.
    box.addJpeg("a.jpg", 20, 20, t + 40);
    box.addJpeg("b.jpg", 20, 20, t + 30);
    box.addJpeg("c.jpg", 20, 20, t + 20);
    box.addJpeg("d.jpg", 20, 20, t + 10);
    box.addJpeg("e.jpg", 20, 20, t + 5);
    LibraryOptions options = box.libraryOptions();
    auto opened = PhotoLibrary::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& library = *opened.value();
    const FetchResult before = library.fetchAssets();

    dispatch::RunLoop loop;
    std::optional<ChangeDetails> details;
    int unregisteredCalls = 0;
    library.registerObserver([&](const LibraryChange& change) { details = change.changeDetailsFor(before); });
    // Registered and removed before anything changes, so a single call would mean that
    // unregistering had no effect.
    const auto gone = library.registerObserver([&](const LibraryChange&) { ++unregisteredCalls; });
    library.unregisterObserver(gone);

    // The date stays t + 30, so b keeps its place and counts as changed without a move. Contrast e
    // below, whose new date takes it to the front.
    box.addJpeg("b.jpg", 24, 20, t + 30, imaging::Orientation::up, 7);    // content
    std::filesystem::rename(box.path("c.jpg"), box.path("renamed.jpg"));  // rename
    std::filesystem::remove(box.path("d.jpg"));                           // removal
    box.addJpeg("new.jpg", 20, 20, t + 50);                               // insertion
    box.addJpeg("e.jpg", 20, 20, t + 60, imaging::Orientation::up, 9);    // content and place
    ASSERT_TRUE(library.rescan().ok());
    ASSERT_TRUE(loop.runUntil([&] { return details.has_value(); }));
    EXPECT_EQ(unregisteredCalls, 0);

    const FetchResult after = library.fetchAssets();
    EXPECT_EQ(details->fetchResultAfterChanges, after);
    EXPECT_TRUE(details->hasIncrementalChanges);
    // before: a b c d e; after: e new a b renamed
    EXPECT_EQ(details->removedIndexes, (std::vector<size_t>{2, 3}));
    // The rename shows up as c removed at 2 and renamed.jpg inserted at 4, because identifiers
    // follow the path. The file new.jpg takes index 1.
    EXPECT_EQ(details->insertedIndexes, (std::vector<size_t>{1, 4}));
    EXPECT_EQ(details->moves, (std::vector<Move>{{4, 0}}));
    // Both are indexes into the new list: e at 0, which is also the target of its move, and b at
    // 3.
    EXPECT_EQ(details->changedIndexes, (std::vector<size_t>{0, 3}));
    Ids beforeIds, afterIds;
    for (const Asset& a : before) beforeIds.push_back(a.localIdentifier);
    for (const Asset& a : after) afterIds.push_back(a.localIdentifier);
    EXPECT_EQ(applyChanges(beforeIds, afterIds,
                           {details->removedIndexes, details->insertedIndexes, details->changedIndexes, details->moves}),
              afterIds);
}

TEST(LibraryWatcher, ABurstOfFileChangesBecomesOneRescanAndOneNotification) {
    test::LibrarySandbox box;
    box.addJpeg("first.jpg", 20, 20, 1'650'000'000);
    LibraryOptions options = box.libraryOptions();
    auto opened = PhotoLibrary::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& library = *opened.value();
    dispatch::RunLoop loop;
    std::vector<FetchResult> seen;
    const FetchResult before = library.fetchAssets();
    library.registerObserver([&](const LibraryChange& c) { seen.push_back(c.changeDetailsFor(before).fetchResultAfterChanges); });

    // A quiet period no burst outlasts, however slow the machine: the burst is
    // over when the test says so, not when a clock says so.
    LibraryWatcher watcher(library, std::chrono::hours(1), std::chrono::hours(1));
    ASSERT_TRUE(watcher.watching());
    // A new subfolder and photos in it: the watcher must follow into folders made after it started.
    for (int i = 0; i < 20; ++i) box.addJpeg("trip/" + std::to_string(i) + ".jpg", 16, 16, 1'650'000'100 + i);
    EXPECT_EQ(watcher.rescans(), 0);  // each change only puts the rescan off
    watcher.endQuietPeriod();
    // The rescan is counted once it has returned, which may be after its
    // notification arrives: both are waited for.
    ASSERT_TRUE(loop.runUntil([&] { return watcher.rescans() == 1 && !seen.empty() && seen.back().size() == 21; }));
    EXPECT_EQ(seen.back().front().relativePath, "trip/19.jpg");
    EXPECT_EQ(seen.size(), size_t(1));
    // Followed into the new folder: a photo written there later is seen too.
    box.addJpeg("trip/later.jpg", 16, 16, 1'650'000'200);
    watcher.endQuietPeriod();
    ASSERT_TRUE(loop.runUntil([&] { return watcher.rescans() == 2 && seen.size() == 2; }));
    EXPECT_EQ(seen.back().size(), size_t(22));
}

TEST(LibraryWatcher, FollowsTheLibraryFolderDeletedAndMadeAgain) {
    test::LibrarySandbox box;
    box.addJpeg("first.jpg", 20, 20, 1'650'000'000);
    auto opened = PhotoLibrary::open(box.libraryOptions());
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& library = *opened.value();
    dispatch::RunLoop loop;
    std::vector<std::string> paths;
    // Fetches the whole list again at each notification, so `paths` holds the state last reported
    // and not a sum of changes.
    library.registerObserver([&](const LibraryChange&) {
        paths.clear();
        for (const Asset& a : library.fetchAssets()) paths.push_back(a.relativePath);
    });
    LibraryWatcher watcher(library, std::chrono::milliseconds(100));
    ASSERT_TRUE(watcher.watching());

    std::filesystem::remove_all(box.folder());
    // `paths` is empty from the start, so without the rescan count this wait would end at once and
    // prove nothing about the deletion.
    ASSERT_TRUE(loop.runUntil([&] { return watcher.rescans() > 0 && paths.empty(); }));
    std::filesystem::create_directory(box.folder());
    box.addJpeg("back.jpg", 20, 20, 1'650'000'100);
    ASSERT_TRUE(loop.runUntil([&] { return paths == std::vector<std::string>{"back.jpg"}; }));
    // Watched again inside, not just noticed once.
    box.addJpeg("later.jpg", 20, 20, 1'650'000'200);
    ASSERT_TRUE(loop.runUntil([&] { return paths.size() == 2; }));
}

TEST(LibraryWatcher, AFolderThatNeverRestsIsStillRescanned) {
    struct Case {
        const char* name;
        const char* touched;
    };
    // A hidden file is never shown, so it does not count as a change at all;
    // a shown one does, but cannot hold the rescan back past the longest wait.
    for (const Case& c : {Case{"a hidden file", ".lock"}, Case{"a shown file", "notes.txt"}}) {
        SCOPED_TRACE(c.name);
        test::LibrarySandbox box;
        auto opened = PhotoLibrary::open(box.libraryOptions());
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto& library = *opened.value();
        dispatch::RunLoop loop;
        bool shown = false;
        // Exactly one asset is expected even when notes.txt is the file being rewritten: a text
        // file in the folder is not a photo.
        library.registerObserver([&](const LibraryChange&) { shown = library.fetchAssets().size() == 1; });
        // A quiet period of 300 ms and a longest wait of 600 ms. Writes every 20 ms or so leave no
        // such quiet period, so for the shown file the rescan has to come from the longest wait.
        LibraryWatcher watcher(library, std::chrono::milliseconds(300), std::chrono::milliseconds(600));
        std::atomic<bool> stop{false};
        // Rewritten far more often than the quiet period, until the photo shows.
        std::thread toucher([&] {
            while (!stop) {
                box.write(c.touched, "busy");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        box.addJpeg("new.jpg", 20, 20, 1'650'000'000);
        const bool appeared = loop.runUntil([&] { return shown; });
        // The thread is stopped and joined before the result is checked. Destroying a std::thread
        // that is still joinable ends the program, and the thread uses `box`, `stop` and `c` by
        // reference.
        stop = true;
        toucher.join();
        EXPECT_TRUE(appeared);
    }
}

}  // namespace
}  // namespace brimlux::photos
