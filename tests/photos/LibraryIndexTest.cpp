// SPDX-License-Identifier: MIT
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/photos/FolderScanner.h"
#include "platform/photos/IndexDatabase.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using imaging::Orientation;
using test::bytesReadSoFar;
using test::LibrarySandbox;

// Checks the index through real libraries on sandbox folders: order and sizes, lookups, rescans,
// rebuilding, and what is refused. Opening the same sandbox twice uses the same index path, which
// is how the tests see what survives a close. A failed open is recorded here and returned as null,
// so callers assert on the pointer before using it. Capture times are offsets from one base time,
// so the expected order can be worked out from the offsets.
std::unique_ptr<PhotoLibrary> openLibrary(const LibrarySandbox& box, uint64_t maxPixels = 250'000'000) {
    LibraryOptions options = box.libraryOptions();
    options.maxPixels = maxPixels;
    auto library = PhotoLibrary::open(options);
    EXPECT_TRUE(library.ok()) << library.error();
    return library ? std::move(library).value() : nullptr;
}

std::vector<std::string> pathsOf(const FetchResult& assets) {
    std::vector<std::string> out;
    for (const Asset& a : assets) out.push_back(a.relativePath);
    return out;
}

constexpr int64_t kDay = 86400;
constexpr int64_t kBase = 1'600'000'000;

/// A folder of every kind of file a user's Pictures folder holds.
void fillMixedFolder(const LibrarySandbox& box) {
    box.addJpeg("a/old.jpg", 40, 30, kBase);
    box.addJpeg("newest.jpg", 40, 30, kBase + 3 * kDay);
    // Stored as 40 x 30 but turned a quarter, so the library should report 30 x 40.
    box.addJpeg("turned.jpg", 40, 30, kBase + 2 * kDay, Orientation::right);
    // Added before tie-a with the same capture time, so the order of adding cannot pass for the
    // order by path.
    box.addJpeg("tie-b.jpg", 20, 20, kBase + kDay);
    box.addJpeg("tie-a.jpg", 20, 20, kBase + kDay);
    box.addPng("plain.png", 16, 12);  // no EXIF: its modification time counts
    box.setModificationTime("plain.png", kBase + kDay / 2);
    box.addJpeg("misnamed.png", 10, 10, kBase - kDay);  // content decides, not the name
    box.write("notes.txt", "not a photo");
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end. The literal is split because the f of "ftyp" is a hex digit and would be read as part
    // of \x18.
    box.write("clip.mp4", std::string("\0\0\0\x18"
                                      "ftypmp42",
                                      12) +
                              std::string(64, '\0'));
    box.write("empty.jpg", "");
    // Starts like a JPEG but has no readable header, so a check of the first bytes alone would let
    // it in.
    box.write("garbage.jpg", "\xFF\xD8\xFF garbage that stops here");
    // A sound photo under a hidden name: only the leading dot can keep it out.
    box.write(".hidden.jpg", box.read("newest.jpg"));
    // Would end a quoted string and drop the table if the name were pasted into SQL. As a copy of
    // tie-a it also joins that tie, and sorts last in it because x follows t.
    box.write("x'); DROP TABLE assets;--.jpg", box.read("tie-a.jpg"));
    // Leads from a/ back to the photo folder; following it would list the same photos again, or
    // never finish.
    std::filesystem::create_directory_symlink("..", box.path("a/loop"));
}

TEST(LibraryIndex, FetchesImagesNewestFirstWithStableTieBreakAndUprightSizes) {
    LibrarySandbox box;
    fillMixedFolder(box);
    auto library = openLibrary(box);
    ASSERT_TRUE(library);
    const FetchResult all = library->fetchAssets();
    // By offset in days: 3, 2, then three at 1 ordered by path, then 0.5, 0 and -1. The text,
    // video, empty, garbage and hidden files are absent, and so is anything reached through the
    // link.
    EXPECT_EQ(pathsOf(all),
              (std::vector<std::string>{"newest.jpg", "turned.jpg", "tie-a.jpg", "tie-b.jpg", "x'); DROP TABLE assets;--.jpg",
                                        "plain.png", "a/old.jpg", "misnamed.png"}));
    struct Expect {
        std::string path;
        int w, h;
        int64_t date;
    };
    for (const Expect& e : {Expect{"turned.jpg", 30, 40, kBase + 2 * kDay}, Expect{"newest.jpg", 40, 30, kBase + 3 * kDay},
                            Expect{"plain.png", 16, 12, kBase + kDay / 2}}) {
        auto found = std::find_if(all.begin(), all.end(), [&](const Asset& a) { return a.relativePath == e.path; });
        ASSERT_NE(found, all.end()) << e.path;
        EXPECT_EQ(found->pixelWidth, e.w) << e.path;
        EXPECT_EQ(found->pixelHeight, e.h) << e.path;
        EXPECT_EQ(found->creationDate, e.date) << e.path;
        EXPECT_EQ(found->mediaType, MediaType::image);
        // The identifier follows from the relative path alone, so other tests can ask for an asset
        // without fetching it first.
        EXPECT_EQ(found->localIdentifier, localIdentifierForPath(e.path));
    }
}

TEST(LibraryIndex, FetchesByIdentifiersInTheOrderAsked) {
    LibrarySandbox box;
    fillMixedFolder(box);
    auto library = openLibrary(box);
    ASSERT_TRUE(library);
    // The older photo is asked for first, so newest-first order would fail here. The unknown
    // identifier in the middle is left out without an error or a gap.
    const FetchResult got =
        library->fetchAssets({localIdentifierForPath("a/old.jpg"), "no-such-id", localIdentifierForPath("newest.jpg")});
    EXPECT_EQ(pathsOf(got), (std::vector<std::string>{"a/old.jpg", "newest.jpg"}));
}

TEST(LibraryIndex, SkipsImagesOverThePixelCap) {
    LibrarySandbox box;
    box.addJpeg("small.jpg", 20, 20, kBase);
    box.addJpeg("huge.jpg", 80, 80, kBase);
    // The cap is 2500 pixels: 20 x 20 makes 400 and passes, 80 x 80 makes 6400 and does not.
    auto library = openLibrary(box, 50 * 50);
    ASSERT_TRUE(library);
    EXPECT_EQ(pathsOf(library->fetchAssets()), std::vector<std::string>{"small.jpg"});
}

TEST(LibraryIndex, RescanReadsOnlyWhatChanged) {
    LibrarySandbox box;
    box.addJpeg("keep.jpg", 20, 20, kBase);
    box.addJpeg("change.jpg", 20, 20, kBase + 1);
    box.addJpeg("remove.jpg", 20, 20, kBase + 2);
    {
        // Builds the index and closes it at the end of the block, so the next open has to work
        // from the file.
        auto first = openLibrary(box);
        ASSERT_TRUE(first);
    }
    auto library = openLibrary(box);
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->indexWasRebuilt());
    auto idle = library->rescan();
    ASSERT_TRUE(idle.ok());
    EXPECT_EQ(idle->unchanged, 3u);
    EXPECT_EQ(idle->added + idle->updated + idle->removed, 0u);

    box.addJpeg("change.jpg", 30, 10, kBase + 5 * kDay);
    // An explicit time makes the rewritten file differ from the first one whatever the resolution
    // of the file system's clock.
    box.setModificationTime("change.jpg", kBase + 7);
    std::filesystem::remove(box.path("remove.jpg"));
    box.addJpeg("new.jpg", 20, 20, kBase + 3);
    auto scanned = library->rescan();
    ASSERT_TRUE(scanned.ok());
    // One file for each count: keep.jpg is unchanged, change.jpg updated, new.jpg added and
    // remove.jpg removed.
    EXPECT_EQ(scanned->unchanged, 1u);
    EXPECT_EQ(scanned->updated, 1u);
    EXPECT_EQ(scanned->added, 1u);
    EXPECT_EQ(scanned->removed, 1u);
    const FetchResult all = library->fetchAssets();
    // change.jpg moves to the front with its new capture date five days on; new.jpg is three
    // seconds after keep.jpg.
    EXPECT_EQ(pathsOf(all), (std::vector<std::string>{"change.jpg", "new.jpg", "keep.jpg"}));
    EXPECT_EQ(all[0].pixelWidth, 30);
}

TEST(LibraryIndex, RebuildsAMissingOrDamagedIndexWithTheSameAssets) {
    struct Case {
        const char* name;
        std::function<void(const LibrarySandbox&)> damage;
    };
    // A missing file, one that was never a database, and one cut inside its pages: SQLite page
    // sizes are powers of two from 512 up, so 700 bytes cannot be a whole number of them.
    const Case cases[] = {
        {"deleted", [](const LibrarySandbox& b) { std::filesystem::remove(b.indexPath()); }},
        {"not a database",
         [](const LibrarySandbox& b) { std::ofstream(b.indexPath(), std::ios::trunc) << std::string(5000, 'x'); }},
        {"cut short", [](const LibrarySandbox& b) { std::filesystem::resize_file(b.indexPath(), 700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibrarySandbox box;
        fillMixedFolder(box);
        FetchResult before;
        {
            // Closed at the end of the block, so the damage is done to a file no library holds
            // open.
            auto library = openLibrary(box);
            ASSERT_TRUE(library);
            // An index made for the first time counts as rebuilt too.
            EXPECT_TRUE(library->indexWasRebuilt());
            before = library->fetchAssets();
        }
        c.damage(box);
        auto library = openLibrary(box);
        ASSERT_TRUE(library);
        EXPECT_TRUE(library->indexWasRebuilt());
        // Compares the assets themselves, not just their paths, so a rebuild must bring back the
        // same details.
        EXPECT_EQ(library->fetchAssets(), before);
    }
}

TEST(LibraryIndex, AFileThatIsNotAPhotoIsReadOnceFromItsFirstBytes) {
    LibrarySandbox box;
    box.addJpeg("photo.jpg", 20, 20, kBase);
    // A video of 16 MB beside the photo, and places that are not files at all.
    box.write("holiday.mp4", std::string("\0\0\0\x18"
                                         "ftypmp42",
                                         12) +
                                 std::string(16 << 20, 'v'));
    // Named like a photo, so its extension gives no reason to pass it over.
    ASSERT_EQ(::mkfifo(box.path("replaced.jpg").c_str(), 0600), 0);  // no writer will ever come
    ASSERT_EQ(::mkfifo(box.path("pipe.png").c_str(), 0600), 0);

    // A running total, so each check uses the difference between two readings.
    const int64_t before = bytesReadSoFar();
    auto library = openLibrary(box);  // the first scan; a FIFO would block it for good in open()
    ASSERT_TRUE(library);
    EXPECT_EQ(pathsOf(library->fetchAssets()), std::vector<std::string>{"photo.jpg"});
    // The video alone is 16 MiB, so reading it whole would go far past 2 MiB; the rest is room for
    // the photo and the index.
    EXPECT_LT(bytesReadSoFar() - before, int64_t(2) << 20);

    box.addJpeg("later.jpg", 20, 20, kBase + kDay);  // something to rescan for
    const int64_t beforeRescan = bytesReadSoFar();
    auto scanned = library->rescan();
    ASSERT_TRUE(scanned.ok()) << scanned.error();
    EXPECT_EQ(scanned->added, 1u);
    EXPECT_LT(bytesReadSoFar() - beforeRescan, int64_t(1) << 20);  // the video is remembered, not read again

    // Once it changes it is looked at again: now it is a photo.
    std::filesystem::remove(box.path("holiday.mp4"));
    // Now a JPEG under a video's name: the remembered verdict must give way once the file differs.
    box.addJpeg("holiday.mp4", 20, 20, kBase + 2 * kDay);
    ASSERT_TRUE(library->rescan().ok());
    EXPECT_EQ(pathsOf(library->fetchAssets()), (std::vector<std::string>{"holiday.mp4", "later.jpg", "photo.jpg"}));
}

TEST(LibraryIndex, NoLibraryInTheSystemsOwnFoldersAndEmptyFilesAreNeverOpened) {
    struct Case {
        // The folder to open, and the text its error must contain. Subfolders and a trailing slash
        // are expected to name the system folder they belong to.
        std::string folder, named;
    };
    const Case cases[] = {
        {"", "empty name"}, {"/proc", "/proc"}, {"/proc/self/", "/proc"}, {"/sys/kernel", "/sys"}, {"/dev", "/dev"}};
    LibrarySandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Not every system has these folders; the empty name is tested everywhere.
        if (!c.folder.empty() && !std::filesystem::exists(c.folder)) continue;
        LibraryOptions options = box.libraryOptions();
        options.folder = c.folder;
        auto library = PhotoLibrary::open(options);
        ASSERT_FALSE(library.ok());
        EXPECT_NE(library.error().find(c.named), std::string::npos) << library.error();
    }

    // /proc's files report 0 bytes whatever they hold; an empty file is no photo either.
    box.addJpeg("photo.jpg", 20, 20, kBase);
    box.write("empty.jpg", "");
    std::vector<std::string> listed;
    // Calls the scanner directly, which shows that the empty file is dropped while listing, before
    // the library would open it.
    for (const FolderEntry& entry : listFolder(box.folder())) listed.push_back(entry.relativePath);
    EXPECT_EQ(listed, std::vector<std::string>{"photo.jpg"});
}

TEST(LibraryIndex, MigratesAFreshIndexAndRefusesANewerSchema) {
    LibrarySandbox box;
    {
        // The block closes the index before the test changes it through a connection of its own.
        auto index = IndexDatabase::open(box.indexPath());
        ASSERT_TRUE(index.ok()) << index.error();
        EXPECT_EQ((*index)->schemaVersion(), IndexDatabase::currentSchemaVersion());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(box.indexPath().c_str(), &db), SQLITE_OK);
    // Stands for an index written by a later program: 99 is meant to lie above the current schema
    // version.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed first, so the refusal below comes from the version and not from a lock held here.
    sqlite3_close(db);

    auto newer = IndexDatabase::open(box.indexPath());
    ASSERT_FALSE(newer.ok());
    EXPECT_NE(newer.error().find("newer"), std::string::npos) << newer.error();
    LibraryOptions options = box.libraryOptions();
    // Unlike a damaged index, a newer one is neither rebuilt nor replaced by one in memory: the
    // open fails and the file stays.
    EXPECT_FALSE(PhotoLibrary::open(options).ok());
    EXPECT_TRUE(std::filesystem::exists(box.indexPath()));  // not ours to throw away
}

}  // namespace
}  // namespace brimlux::photos
