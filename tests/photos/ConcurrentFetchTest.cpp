// SPDX-License-Identifier: MIT
#include <sqlite3.h>

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <thread>

#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using test::LibrarySandbox;

// Serves both as photo date and as file time, in seconds. The offsets added to it decide a photo's
// place in a fetch and tell the two states' files apart.
constexpr int64_t kBase = 1'600'000'000;

std::vector<std::string> pathsOf(const FetchResult& assets) {
    std::vector<std::string> out;
    for (const Asset& a : assets) out.push_back(a.relativePath);
    return out;
}

// Returns null after recording a failure, so callers must assert on the result. EXPECT is used
// because a fatal ASSERT cannot return from a function that has a value to give.
std::unique_ptr<PhotoLibrary> openLibrary(const LibrarySandbox& box) {
    LibraryOptions options = box.libraryOptions();
    auto library = PhotoLibrary::open(options);
    EXPECT_TRUE(library.ok()) << library.error();
    return library ? std::move(library).value() : nullptr;
}

/// Two contents of one folder that differ in every way a rescan writes:
/// files only in one of them, and files whose date (so their place) differs.
class TwoFolderStates {
public:
    // State 0 holds p0 to p23 and state 1 holds p6 to p29. Going from 0 to 1 thus drops six files,
    // adds six, changes the bytes of p6 to p11 and leaves those of p12 to p23 alone.
    explicit TwoFolderStates(const LibrarySandbox& box) : box_(box) {
        for (int i = 0; i < 30; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            if (i < 24) files_[0][name] = jpeg(kBase + i, 1);
            // In state 1, p6 moves from kBase + 6 to kBase + 106, past p29 at kBase + 29, so its
            // place changes as well as its content.
            if (i >= 6) files_[1][name] = i < 12 ? jpeg(kBase + 100 + i, 2) : jpeg(kBase + i, 1);
        }
    }
    /// Rewrites the folder to state `which` (0 or 1); run only between rescans.
    void put(int which) const {
        // On the first call these files do not exist yet; removing a missing file is no error for
        // std::filesystem.
        for (const auto& [name, bytes] : files_[1 - which])
            if (!files_[which].count(name)) std::filesystem::remove(box_.path(name));
        // The time is set after the write, since writing would replace it with the current time.
        for (const auto& [name, bytes] : files_[which]) {
            box_.write(name, bytes);
            // The mtime says which state a file is in, whatever the clock's granularity.
            box_.setModificationTime(name, kBase + which);
        }
    }
    std::vector<std::string> identifiers() const {
        // Some in both states, some in one only.
        std::vector<std::string> ids;
        // p0 and p3 exist only in state 0, p26 and p29 only in state 1, p7 and p15 in both, p7
        // with another date. Identifiers come from the path alone, so a missing file can be asked
        // for too.
        for (int i : {0, 7, 29, 15, 3, 26}) ids.push_back(localIdentifierForPath("p" + std::to_string(i) + ".jpg"));
        return ids;
    }

private:
    static std::string jpeg(int64_t date, uint32_t seed) {
        LibrarySandbox temporary;
        temporary.addJpeg("x.jpg", 16, 16, date, imaging::Orientation::up, seed);
        return temporary.read("x.jpg");
    }
    // Held by reference: the sandbox must outlive this object.
    const LibrarySandbox& box_;
    std::map<std::string, std::string> files_[2];
};

TEST(ConcurrentFetch, FetchesFromSeveralThreadsSeeTheOldOrTheNewStateWhileRescansWrite) {
    LibrarySandbox box;
    TwoFolderStates states(box);
    states.put(0);
    auto library = openLibrary(box);
    ASSERT_TRUE(library);
    const std::vector<std::string> ids = states.identifiers();
    FetchResult all[2], byIds[2];
    // Records the reference answers with no reader running. State 0 comes last so that round 1
    // below, which writes state 1, is a real change.
    for (int which : {1, 0}) {
        states.put(which);
        ASSERT_TRUE(library->rescan().ok());
        all[which] = library->fetchAssets();
        byIds[which] = library->fetchAssets(ids);
    }
    // Were the two answers equal, stateOf would say 0 for both and the final checks for state 1
    // could not hold.
    ASSERT_NE(pathsOf(all[0]), pathsOf(all[1]));
    ASSERT_NE(pathsOf(byIds[0]), pathsOf(byIds[1]));

    struct Seen {
        // Counts answers that equal neither state, up to two in a round. One reader writes each
        // Seen, and the main thread reads it only after the join, so no lock is needed.
        int torn = 0;
        int fetches = 0;
        int lastAll = -1, lastByIds = -1;
    };
    constexpr int kReaders = 3, kRescans = 7;  // odd: ends in state 1
    std::vector<Seen> seen(kReaders);
    std::atomic<bool> writing{true};
    auto stateOf = [](const FetchResult(&states)[2], const FetchResult& got) {
        return got == states[0] ? 0 : got == states[1] ? 1 : -1;
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&, r] {
            Seen& s = seen[size_t(r)];
            // One full round after the writer stops, so the last answers must show its final state.
            for (bool more = true; more;) {
                // Read before the fetches, not after: once it is false, both fetches start after
                // the last rescan. Read afterwards, it could end the loop on answers fetched
                // before that rescan.
                more = writing.load();
                s.lastAll = stateOf(all, library->fetchAssets());
                s.lastByIds = stateOf(byIds, library->fetchAssets(ids));
                s.torn += (s.lastAll < 0) + (s.lastByIds < 0);
                ++s.fetches;
            }
        });
    for (int round = 1; round <= kRescans; ++round) {
        states.put(round % 2);
        // EXPECT, not ASSERT: an early return would destroy threads that are still joinable, which
        // ends the process.
        auto scanned = library->rescan();
        EXPECT_TRUE(scanned.ok()) << scanned.error();
    }
    writing = false;
    for (std::thread& t : readers) t.join();

    for (int r = 0; r < kReaders; ++r) {
        SCOPED_TRACE("reader " + std::to_string(r));
        EXPECT_EQ(seen[size_t(r)].torn, 0) << "of " << seen[size_t(r)].fetches << " fetches";
        EXPECT_EQ(seen[size_t(r)].lastAll, 1);
        EXPECT_EQ(seen[size_t(r)].lastByIds, 1);
    }
}

TEST(ConcurrentFetch, AFetchDuringAnOpenWriteSeesTheLastCommittedStateWithoutWaiting) {
    LibrarySandbox box;
    box.addJpeg("a.jpg", 16, 16, kBase);
    auto library = openLibrary(box);
    ASSERT_TRUE(library);
    const FetchResult before = library->fetchAssets();
    ASSERT_EQ(before.size(), 1u);

    // A second connection to the same index file plays the writer, so the test decides when its
    // transaction commits.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(box.indexPath().c_str(), &writer), SQLITE_OK);
    auto exec = [&](const char* sql) { return sqlite3_exec(writer, sql, nullptr, nullptr, nullptr); };
    {
        sqlite3_stmt* mode = nullptr;
        // WAL mode is stored in the database file, so this new connection reports what the library
        // set. It is what lets readers go on while a write is open.
        ASSERT_EQ(sqlite3_prepare_v2(writer, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
        sqlite3_finalize(mode);
    }
    // IMMEDIATE takes the write lock now instead of at the first write.
    ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);
    ASSERT_EQ(exec("INSERT INTO assets (identifier, path, file_size, modification_ns, width, height, creation_date, "
                   "media_type) VALUES ('uncommitted', 'u.jpg', 1, 1, 4, 4, 1900000000, 1)"),
              SQLITE_OK);
    // From this thread and from a thread that has not read before (a fresh connection).
    EXPECT_EQ(pathsOf(library->fetchAssets()), pathsOf(before));
    // The async policy forces a new thread; the default one could run the fetch on this thread
    // inside get().
    EXPECT_EQ(pathsOf(std::async(std::launch::async, [&] { return library->fetchAssets(); }).get()), pathsOf(before));
    EXPECT_TRUE(std::async(std::launch::async, [&] { return library->fetchAssets({"uncommitted"}); }).get().empty());

    ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
    sqlite3_close(writer);
    const FetchResult after = library->fetchAssets();
    ASSERT_EQ(after.size(), 2u);
    // The row's date, 1900000000, is later than kBase, so it comes first. No rescan ran: the
    // commit alone makes it visible.
    EXPECT_EQ(after.front().relativePath, "u.jpg");
    EXPECT_EQ(library->fetchAssets({"uncommitted"}).size(), 1u);
}

}  // namespace
}  // namespace brimlux::photos
