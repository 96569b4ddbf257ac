// SPDX-License-Identifier: MIT
// An index that cannot be kept where it belongs: the library opens anyway and says why.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

namespace fs = std::filesystem;
using test::LibrarySandbox;

// Runs one sandboxed two-photo library per case, with something unusable waiting at the index
// path, and checks that the library still opens and works. Each row's function prepares the place
// and returns its path; the loop records what stands there, opens the library, then compares the
// note and the file with that record. A new photo, a rescan and a fetch from a second thread then
// show that the index in use is a working one.
TEST(IndexFallback, OpensFromAnIndexInMemoryWhenItsFileCannotBeWrittenAndSaysSoOnce) {
    // Tests run as root, whom permissions do not stop: these places fail for everyone.
    struct Case {
        const char* name;
        std::function<std::string(const LibrarySandbox&)> indexPath;
        // Text the note must contain; null marks the case where the file is replaced on disk and
        // no note is left.
        const char* note;
    };
    const Case cases[] = {
        {"a file where its folder should be",
         [](const LibrarySandbox& b) {
             // Written relative to the photo folder, so "../" lands in the scratch folder that
             // scratch() names. The index would then need a regular file as its parent folder.
             b.write("../blocker", "a file");
             return b.scratch("blocker") + "/index.sqlite";
         },
         "cannot write"},
        {"a folder where the file should be",
         [](const LibrarySandbox& b) {
             fs::create_directories(b.scratch("index-folder"));
             return b.scratch("index-folder");
         },
         "cannot write"},
        {"a sound index whose log cannot be made",
         [](const LibrarySandbox& b) {
             const std::string path = b.scratch("kept.sqlite");
             LibraryOptions earlier = b.libraryOptions();
             earlier.indexPath = path;
             // The library is a temporary that closes at the end of this statement, leaving a
             // finished index behind before its log is blocked.
             EXPECT_TRUE(PhotoLibrary::open(earlier).ok());
             // SQLite keeps its write-ahead log in the index path plus "-wal"; a folder of that
             // name stops it from being created.
             fs::create_directories(path + "-wal");
             return path;
         },
         "cannot write"},
        {"a symbolic link to /dev/null",
         [](const LibrarySandbox& b) {
             fs::create_symlink("/dev/null", b.scratch("null.sqlite"));
             return b.scratch("null.sqlite");
         },
         "symbolic link"},
        {"a symbolic link to a file elsewhere",
         [](const LibrarySandbox& b) {
             // The target does not exist, so creating an index through the link would make
             // elsewhere.sqlite appear, which the loop looks for.
             fs::create_symlink(b.scratch("elsewhere.sqlite"), b.scratch("linked.sqlite"));
             return b.scratch("linked.sqlite");
         },
         "symbolic link"},
        {"a FIFO in its place",
         [](const LibrarySandbox& b) {
             EXPECT_EQ(::mkfifo(b.scratch("fifo.sqlite").c_str(), 0600), 0);
             return b.scratch("fifo.sqlite");
         },
         "not a regular file"},
        {"a damaged file, replaced",
         [](const LibrarySandbox& b) {
             b.write("../damaged.sqlite", std::string(5000, 'x'));
             return b.scratch("damaged.sqlite");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibrarySandbox box;
        box.addJpeg("a.jpg", 20, 20, 1'600'000'000);
        box.addJpeg("b.jpg", 20, 20, 1'600'000'100);
        LibraryOptions options = box.libraryOptions();
        options.indexPath = c.indexPath(box);
        // Must follow the call that prepares the place and precede the open. Links are followed,
        // so /dev/null and the dangling link both count as no regular file.
        const bool fileBefore = fs::is_regular_file(options.indexPath);
        const bool fifoBefore = fs::is_fifo(options.indexPath);
        const std::string bytesBefore = fileBefore ? box.read("../" + fs::path(options.indexPath).filename().string()) : "";
        auto library = PhotoLibrary::open(options);
        ASSERT_TRUE(library.ok()) << library.error();
        EXPECT_FALSE(fs::exists(box.scratch("elsewhere.sqlite")));  // nothing written through a link
        EXPECT_EQ(fs::is_fifo(options.indexPath), fifoBefore);      // nor someone's FIFO taken away
        PhotoLibrary& lib = **library;
        if (c.note) {
            EXPECT_NE(lib.indexNote().find(c.note), std::string::npos) << lib.indexNote();
            // A place that cannot be used must not be reported as a damaged index.
            EXPECT_EQ(lib.indexNote().find("damaged"), std::string::npos) << lib.indexNote();
            EXPECT_NE(lib.indexNote().find(options.indexPath), std::string::npos) << lib.indexNote();
            // Another user's index, or one on a read-only disk, is not ours to throw away.
            if (fileBefore) {
                EXPECT_EQ(box.read("../" + fs::path(options.indexPath).filename().string()), bytesBefore);
            }
        } else {
            EXPECT_EQ(lib.indexNote(), "");
            EXPECT_TRUE(lib.indexWasRebuilt());
        }
        ASSERT_EQ(lib.fetchAssets().size(), 2u);
        EXPECT_EQ(lib.fetchAssets().front().relativePath, "b.jpg");

        // The index in memory follows the folder like the file would, for every thread.
        box.addJpeg("c.jpg", 20, 20, 1'600'000'200);
        auto rescanned = lib.rescan();
        ASSERT_TRUE(rescanned.ok()) << rescanned.error();
        EXPECT_EQ(rescanned->added, 1u);
        FetchResult fromAnotherThread;
        // A plain in-memory SQLite database belongs to one connection, so a separate connection
        // for this thread would find it empty. The join comes before the result is read, so the
        // two threads never touch it together.
        std::thread([&] { fromAnotherThread = lib.fetchAssets(); }).join();
        ASSERT_EQ(fromAnotherThread.size(), 3u);
        EXPECT_EQ(fromAnotherThread.front().relativePath, "c.jpg");
        EXPECT_EQ(lib.fetchAssets({localIdentifierForPath("a.jpg")}).size(), 1u);
    }
}

}  // namespace
}  // namespace brimlux::photos
