// SPDX-License-Identifier: MIT
// Photos whose header reads but whose pixels do not: indexed, answered with a
// clear failure, and not decoded again until the file changes.
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/IndexDatabase.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/Schema.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

/// The local folder, counting the decodes asked of it.
class CountingSource : public AssetSource {
public:
    bool isLocal() const override { return true; }
    Result<imaging::DecodedImage> decode(const std::string& path, const imaging::DecodeOptions& options,
                                         const DownloadControl& control) override {
        // Counted before the outcome is known, so failed decodes count too. The counter is atomic
        // because decodes run on a worker while the test reads it.
        ++decodes;
        auto decoded = local_->decode(path, options, control);
        // Runs when the bytes have been read but the manager has no result yet, the gap in which a
        // test can replace the file. Nothing guards the hook, so set it before making a request.
        if (afterDecode) afterDecode();
        return decoded;
    }
    std::atomic<int> decodes{0};
    std::function<void()> afterDecode;  // runs on the decoding thread

private:
    std::shared_ptr<AssetSource> local_ = makeLocalAssetSource();
};

std::string goodJpeg(int w, int h) {
    auto bytes = imaging::encodeJpeg(*test::photoLike(w, h));
    return std::string(bytes->begin(), bytes->end());
}

/// A JPEG whose frame header claims `w` x `h` over the scan data of a tiny one.
std::string claimingSize(int w, int h) {
    // After the two marker bytes come a two-byte length and one byte of precision, so height
    // starts at offset 5 and width at 7, high byte first. A height of 4000 is 0x0FA0 and is stored
    // as 0F A0; a width of 6000 is 0x1770 and is stored as 17 70.
    std::string bytes = goodJpeg(16, 16);
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    bytes[sof + 5] = char(h >> 8), bytes[sof + 6] = char(h & 0xFF);
    bytes[sof + 7] = char(w >> 8), bytes[sof + 8] = char(w & 0xFF);
    return bytes;
}

// The final delivery of a request; a default one, without picture or error, stands for no answer.
struct Answer {
    std::optional<imaging::Picture> picture;
    ImageResultInfo info;
};

class DamagedPhotoTest : public ::testing::Test {
protected:
    // Acts as a restart of the program: the index and the thumbnail folder stay, while the decode
    // count returns to 0 and any afterDecode hook is gone. The manager goes first because it was
    // built on a reference to the library.
    void open() {
        manager.reset();
        library.reset();
        auto opened = PhotoLibrary::open(box.libraryOptions());
        ASSERT_TRUE(opened.ok()) << opened.error();
        library = std::move(opened).value();
        source = std::make_shared<CountingSource>();
        manager = std::make_unique<ImageManager>(*library, ImageManagerOptions{source, box.scratch("thumbnails")});
    }
    // Fetches anew on each call, so the copy returned carries the current unreadable mark. An
    // Asset kept from an earlier call does not follow later changes.
    Asset assetAt(const std::string& path) {
        for (const Asset& a : library->fetchAssets())
            if (a.relativePath == path) return a;
        ADD_FAILURE() << path << " is not indexed";
        return {};
    }
    // Skips degraded deliveries and runs the loop until the final one. The callback writes to a
    // local variable, which is why this must wait before returning. If no final result comes, a
    // failure is recorded and an empty Answer returned.
    Answer thumbnailOf(const Asset& asset) {
        std::optional<Answer> answer;
        manager->requestImage(asset, {128, 128}, ContentMode::aspectFit, {},
                              [&](std::optional<imaging::Picture> p, const ImageResultInfo& i) {
                                  if (!i.degraded) answer = Answer{p, i};
                              });
        EXPECT_TRUE(loop.runUntil([&] { return answer.has_value(); }));
        return answer.value_or(Answer{});
    }

    // Members are destroyed in reverse order: the manager before the library it refers to, and the
    // sandbox with the files last.
    test::LibrarySandbox box;
    dispatch::RunLoop loop;
    std::unique_ptr<PhotoLibrary> library;
    std::shared_ptr<CountingSource> source;
    std::unique_ptr<ImageManager> manager;
};

TEST_F(DamagedPhotoTest, ADamagedPhotoFailsClearlyOnceAndIsNotDecodedAgainUntilItChanges) {
    const std::string good = goodJpeg(320, 240);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"claims a size it does not hold", claimingSize(6000, 4000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case starts with the whole copy the first one left behind; going back to the
        // earlier time makes the file differ from what the index recorded.
        box.write("damaged.jpg", c.bytes);
        box.setModificationTime("damaged.jpg", 1'600'000'000);
        box.addJpeg("fine.jpg", 40, 30);
        open();
        // The scan reads no more than the header, which is intact in both cases. Only a failed
        // decode can set the mark.
        ASSERT_FALSE(assetAt("damaged.jpg").unreadable);

        const Answer first = thumbnailOf(assetAt("damaged.jpg"));
        EXPECT_FALSE(first.picture);
        EXPECT_TRUE(first.info.unreadable);
        EXPECT_FALSE(first.info.cancelled);
        EXPECT_NE(first.info.error.find("damaged.jpg"), std::string::npos) << first.info.error;
        // The exact number of attempts is left open; what counts is that the file was tried before
        // it was given up.
        EXPECT_GT(source->decodes.load(), 0);
        EXPECT_TRUE(assetAt("damaged.jpg").unreadable);
        // A sound neighbour shows that the mark falls on the one photo and not on the whole
        // folder.
        const Answer fine = thumbnailOf(assetAt("fine.jpg"));
        EXPECT_TRUE(fine.picture);
        EXPECT_FALSE(fine.info.unreadable);
        EXPECT_FALSE(assetAt("fine.jpg").unreadable);

        // The next start remembers: no decode, the same clear answer.
        open();
        ASSERT_TRUE(assetAt("damaged.jpg").unreadable);
        const Answer again = thumbnailOf(assetAt("damaged.jpg"));
        EXPECT_FALSE(again.picture);
        EXPECT_TRUE(again.info.unreadable);
        // The source is new since open(), so 0 means that this run did not touch the file: the
        // answer came from the stored mark.
        EXPECT_EQ(source->decodes.load(), 0);

        // A whole copy arrives: read afresh.
        box.write("damaged.jpg", good);
        box.setModificationTime("damaged.jpg", 1'600'000'100);
        ASSERT_TRUE(library->rescan().ok());
        ASSERT_FALSE(assetAt("damaged.jpg").unreadable);
        EXPECT_TRUE(thumbnailOf(assetAt("damaged.jpg")).picture);
    }
}

TEST_F(DamagedPhotoTest, APhotoReplacedByAFifoFailsAtOnceAndLeavesTheWorkersFree) {
    box.addJpeg("p1.jpg", 40, 30);
    box.addJpeg("p2.jpg", 40, 30);
    open();
    // Taken before the swap and used without a rescan, so the manager still believes it has an
    // ordinary JPEG.
    const Asset replaced = assetAt("p1.jpg");
    // As `mkfifo; mv` leaves it while the grid is open: nobody will ever write.
    std::filesystem::remove(box.path("p1.jpg"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a plain
    // open would hold a worker for good.
    ASSERT_EQ(::mkfifo(box.path("p1.jpg").c_str(), 0600), 0);
    for (int i = 0; i < 4; ++i) {  // more than there are workers
        const Answer answer = thumbnailOf(replaced);
        EXPECT_FALSE(answer.picture);
        EXPECT_NE(answer.info.error.find("p1.jpg"), std::string::npos) << answer.info.error;
    }
    // If the four requests above had each kept a worker, none would be left to answer this one.
    EXPECT_TRUE(thumbnailOf(assetAt("p2.jpg")).picture);
    manager.reset();  // shutting down waits for no read
}

TEST_F(DamagedPhotoTest, AMarkForAnOlderVersionOfTheFileIsNotKept) {
    box.write("damaged.jpg", claimingSize(6000, 4000));
    box.setModificationTime("damaged.jpg", 1'600'000'000);
    open();
    // Describes the first version by size and time. The file that gets decoded is four bytes
    // longer and 100 seconds newer.
    const Asset indexed = assetAt("damaged.jpg");
    // Replaced between the scan and the failed decode: the failure belongs to no version the index knows.
    box.write("damaged.jpg", claimingSize(6000, 4000) + "more");
    box.setModificationTime("damaged.jpg", 1'600'000'100);
    // The caller still learns that the decode failed; only the lasting mark is withheld. No rescan
    // runs, so the check below sees the index's record of the first version.
    EXPECT_TRUE(thumbnailOf(indexed).info.unreadable);
    EXPECT_FALSE(assetAt("damaged.jpg").unreadable);
}

TEST_F(DamagedPhotoTest, AFileReplacedWhileItIsReadKeepsNeitherTheThumbnailNorTheFailureOfItsFormerSelf) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    const Case cases[] = {
        {"a good photo replaced by a damaged one", goodJpeg(320, 240), claimingSize(6000, 4000)},
        {"a damaged photo replaced by a good one", claimingSize(6000, 4000), goodJpeg(240, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.write("photo.jpg", c.before);
        box.setModificationTime("photo.jpg", 1'600'000'000);
        open();
        const Asset indexed = assetAt("photo.jpg");
        // The result handed to the manager belongs to `before` while the file on disk is already
        // `after`. Storing it under the new file's size and time would make it pass for current.
        source->afterDecode = [&] {
            box.write("photo.jpg", c.after);
            box.setModificationTime("photo.jpg", 1'600'000'100);
        };
        (void)thumbnailOf(indexed);
        open();  // waits for the first manager's work, the thumbnail's storing included
        // Brings the index to the second version, so that the Asset requested next describes the
        // file now on disk.
        ASSERT_TRUE(library->rescan().ok());
        const Answer now = thumbnailOf(assetAt("photo.jpg"));
        EXPECT_GT(source->decodes.load(), 0) << "the new version must be read, not taken from the cache";
        // Relies on claimingSize giving the same bytes at each call. A picture is due only in the
        // second case, where the good photo arrives last.
        EXPECT_EQ(bool(now.picture), c.after != claimingSize(6000, 4000));
        if (now.picture) {
            // The replacement is 240 x 320, so an upright shape shows that the picture comes from
            // the new file.
            EXPECT_LT(now.picture->bitmap()->width(), now.picture->bitmap()->height());
        }
    }
}

TEST_F(DamagedPhotoTest, AnIndexOfTheSchemaBeforeKeepsItsPhotosAsReadable) {
    box.addJpeg("kept.jpg", 40, 30);
    {
        // The index as a program before the unreadable mark left it (schema
        // 2), one photo known.
        constexpr size_t kBeforeTheMark = 2;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(box.indexPath().c_str(), &db), SQLITE_OK);
        const auto migrations = schemaMigrations();
        // Applies just the first two migrations by hand, which leaves the tables without the
        // mark's column.
        for (size_t v = 0; v < kBeforeTheMark; ++v)
            ASSERT_EQ(sqlite3_exec(db, migrations[v], nullptr, nullptr, nullptr), SQLITE_OK);
        // The version row tells open() where to resume. The INSERT names no columns, so its eight
        // values must match the schema 2 table in number and order; the 1 and 2 after the path are
        // the file's size and modification time.
        const std::string rows =
            "CREATE TABLE schema_version (version INTEGER NOT NULL);"
            "INSERT INTO schema_version VALUES (" +
            std::to_string(kBeforeTheMark) +
            ");"
            "INSERT INTO assets VALUES ('" +
            localIdentifierForPath("kept.jpg") + "', 'kept.jpg', 1, 2, 40, 30, 5, 1);";
        ASSERT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Opened directly and not through PhotoLibrary, so no scan of the folder can rewrite the row
    // between the migration and the checks.
    auto index = IndexDatabase::open(box.indexPath());
    ASSERT_TRUE(index.ok()) << index.error();
    EXPECT_EQ((*index)->schemaVersion(), IndexDatabase::currentSchemaVersion());
    const auto files = (*index)->allFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].asset.relativePath, "kept.jpg");
    EXPECT_FALSE(files[0].asset.unreadable);
    // Passes the size and time stored in the row above, since a mark counts only for the version
    // the index knows. It also shows that the migrated table can hold one.
    ASSERT_TRUE((*index)->markUnreadable(files[0].asset.localIdentifier, 1, 2).ok());
    EXPECT_TRUE((*index)->allFiles()[0].asset.unreadable);
}

}  // namespace
}  // namespace brimlux::photos
