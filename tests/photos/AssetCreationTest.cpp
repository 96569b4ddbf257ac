// SPDX-License-Identifier: MIT
#include <chrono>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using imaging::Orientation;

// Saves pictures and encoded bytes through a photo library opened on a sandbox folder, then checks
// both what the library lists and what lies on disk. The tests queue a creation request in a
// change block, run the loop until the completion arrives, and compare fetches and file lists from
// before and after. Times are whole seconds, so a save is bracketed by a reading on each side with
// inclusive bounds.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// Every regular file below `folder`, hidden ones (temporaries) included.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> out;
    // Iterating over a missing folder would throw, so a missing folder counts as an empty one.
    if (!std::filesystem::is_directory(folder)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), folder).string());
    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    std::sort(out.begin(), out.end());
    return out;
}

class AssetCreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.addJpeg("camera/future.jpg", 32, 24, nowSeconds() - 3600);  // newest before our save
        reopen();
    }
    // Closes the library before opening another on the same files. The writer is handed over at
    // opening, so a test that changes it must call this afterwards. If opening fails, the
    // assertion leaves only this function and the library stays null.
    void reopen() {
        library.reset();
        LibraryOptions options = box.libraryOptions();
        options.writeFile = writer;
        auto opened = PhotoLibrary::open(options);
        ASSERT_TRUE(opened.ok()) << opened.error();
        library = std::move(opened).value();
    }
    /// Camera metadata as a source photo would hand it over: a maker and an old capture time.
    imaging::PhotoMetadata cameraMetadata() {
        box.addJpeg("source.jpg", 8, 8, 1'500'000'000);
        auto info = imaging::readImageInfo(box.path("source.jpg"));
        // The source lies in the library folder, so it is removed again before a scan can list it
        // as a further asset.
        std::filesystem::remove(box.path("source.jpg"));
        EXPECT_TRUE(info.ok());
        imaging::PhotoMetadata metadata = info->metadata;
        Exiv2::ExifData exif;
        // The metadata carries its EXIF block as raw bytes, so adding a tag means decoding the
        // block, setting the tag and encoding it all again.
        Exiv2::ExifParser::decode(exif, metadata.exif.data(), uint32_t(metadata.exif.size()));
        exif["Exif.Image.Make"] = std::string("TestCam Optics");
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        metadata.exif.assign(blob.begin(), blob.end());
        return metadata;
    }

public:
    // These are public because the failure cases reach them through a reference to the fixture,
    // from lambdas outside the class. The library is declared last and so is destroyed first,
    // while the sandbox and the run loop still exist.
    test::LibrarySandbox box;
    dispatch::RunLoop loop;
    std::function<Status(const std::string&, std::span<const uint8_t>)> writer;
    std::unique_ptr<PhotoLibrary> library;
};

TEST_F(AssetCreationTest, SavesANewJpegThatComesFirstAndKeepsItsDateAfterARebuild) {
    std::optional<ChangeDetails> observed;
    const FetchResult before = library->fetchAssets();
    // The details are worked out against the fetch made before the save, so the inserted index
    // refers to the change from that list to the new one.
    library->registerObserver([&](const LibraryChange& c) { observed = c.changeDetailsFor(before); });

    const imaging::PhotoMetadata source = cameraMetadata();
    const imaging::Picture picture(test::photoLike(60, 40), 1.0, Orientation::right);
    std::string placeholder;
    std::optional<std::pair<bool, std::string>> completion;
    const int64_t start = nowSeconds();
    library->performChanges(
        [&](ChangeRequest& changes) {
            placeholder = changes.creationRequestForAsset(picture, &source).placeholderLocalIdentifier;
        },
        [&](bool ok, const std::string& error) {
            completion = {ok, error};
        });
    // The loop has not run yet: the change block must have been called before performChanges
    // returned, or the placeholder would still be empty.
    ASSERT_FALSE(placeholder.empty());
    // Waits for the completion and the observer alike, so the test does not depend on which of
    // them comes first.
    ASSERT_TRUE(loop.runUntil([&] { return completion && observed; }));
    ASSERT_TRUE(completion->first) << completion->second;
    const int64_t end = nowSeconds();

    const FetchResult after = library->fetchAssets();
    ASSERT_EQ(after.size(), 2u);
    const Asset created = after.front();
    EXPECT_EQ(created.localIdentifier, placeholder);
    // A search with rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(created.relativePath.rfind("Brimlux/", 0), 0u) << created.relativePath;
    EXPECT_EQ((std::pair{created.pixelWidth, created.pixelHeight}), (std::pair{40, 60}));  // shown turned
    // The library dates the asset by the save, although the source's capture time is far older.
    // That date puts it ahead of the photo from an hour ago.
    EXPECT_GE(created.creationDate, start);
    EXPECT_LE(created.creationDate, end);
    EXPECT_EQ(observed->insertedIndexes, std::vector<size_t>{0});

    // The capture time is the camera's; the save is the modification date.
    auto info = imaging::readImageInfo(library->absolutePath(created));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->metadata.orientation, Orientation::right);
    EXPECT_EQ(info->metadata.captureTime, source.captureTime);
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, info->metadata.exif.data(), uint32_t(info->metadata.exif.size()));
    // A missing tag gives a readable text instead of dereferencing the end iterator, so the
    // comparisons below fail with a clear message.
    const auto tag = [&](const char* key) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        return found == exif.end() ? std::string("(none)") : found->toString();
    };
    EXPECT_EQ(tag("Exif.Photo.DateTimeOriginal"), imaging::codec::formatExifDateTime(*source.captureTime));
    const auto modified = imaging::codec::parseExifDateTime(tag("Exif.Image.DateTime"));
    ASSERT_TRUE(modified);
    EXPECT_GE(*modified, start);
    EXPECT_LE(*modified, end);
    EXPECT_EQ(tag("Exif.Image.Make"), "TestCam Optics");  // the camera's metadata came along

    // Without its index the library has to be rebuilt from the files. Equal fetches then show that
    // identifier, order and save date can all be recovered from disk, though the file's capture
    // time is an older one.
    std::filesystem::remove(box.indexPath());
    reopen();
    EXPECT_TRUE(library->indexWasRebuilt());
    EXPECT_EQ(library->fetchAssets(), after);
}

TEST_F(AssetCreationTest, NeverReplacesAFileAndGivesEverySaveItsOwnName) {
    // Files already holding the names the next saves would pick.
    const int64_t now = nowSeconds();
    std::vector<std::string> existing;
    // Covers the current second and the two after it, with two numbers each, six files in all. A
    // save that falls later still passes; it just meets no taken name.
    for (int64_t t = now; t <= now + 2; ++t) {
        std::string stamp = imaging::codec::formatExifDateTime(t);
        // Turns the EXIF form into the one used in file names: the space becomes an underscore and
        // colons become hyphens, so 04:05:06 turns into 04-05-06.
        for (char& c : stamp) c = c == ' ' ? '_' : c == ':' ? '-' : c;
        for (int n = 1; n <= 2; ++n) {
            existing.push_back("Brimlux/Brimlux_" + stamp + "_" + std::to_string(n) + ".jpg");
            box.write(existing.back(), "someone else's file");
        }
    }
    std::vector<std::string> ids;
    ASSERT_TRUE(library
                    ->performChangesAndWait([&](ChangeRequest& changes) {
                        // All three requests belong to one change block and are likely to share a
                        // second, so the time alone cannot tell their names apart.
                        for (int i = 0; i < 3; ++i)
                            ids.push_back(changes.creationRequestForAsset(imaging::Picture(test::photoLike(16, 16, uint32_t(i))))
                                              .placeholderLocalIdentifier);
                    })
                    .ok());
    for (const std::string& path : existing) EXPECT_EQ(box.read(path), "someone else's file") << path;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    EXPECT_EQ(library->fetchAssets(ids).size(), 3u);
    // Six existing files and three saves make nine. Hidden files are counted too, so a temporary
    // left behind would fail this.
    EXPECT_EQ(filesUnder(box.path("Brimlux")).size(), existing.size() + 3);
}

TEST_F(AssetCreationTest, AFailedSaveSaysWhyAndLeavesNoFile) {
    struct Case {
        const char* name;
        // Runs before the library is reopened, so that a writer set here is in use for the save.
        std::function<void(AssetCreationTest&)> arrange;
        const char* expected;
    };
    const Case cases[] = {
        {"disk full",
         [](AssetCreationTest& t) {
             // Stands in for the real write: it touches nothing on disk and only reports a failure
             // with the path in it.
             t.writer = [](const std::string& path, std::span<const uint8_t>) {
                 return Status::failure(path + ": No space left on device");
             };
         },
         "No space left on device"},
        {"folder not writable", [](AssetCreationTest& t) { t.box.write("Brimlux", "a file where the folder should be"); },
         "Brimlux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case. An empty writer puts the next library back on its own way of
        // writing, and remove_all deletes the name whether it is a folder or a plain file.
        writer = nullptr;
        std::filesystem::remove_all(box.path("Brimlux"));
        c.arrange(*this);
        reopen();
        const FetchResult before = library->fetchAssets();
        // Taken after the case is arranged and the library reopened, so the file planted in place
        // of the folder counts as already there. Only regular files are listed; an empty folder
        // left by the save would not show.
        const auto filesBefore = filesUnder(box.folder());
        std::optional<std::pair<bool, std::string>> completion;
        library->performChanges(
            [&](ChangeRequest& changes) { changes.creationRequestForAsset(imaging::Picture(test::photoLike(16, 16))); },
            [&](bool ok, const std::string& error) {
                completion = {ok, error};
            });
        ASSERT_TRUE(loop.runUntil([&] { return completion.has_value(); }));
        EXPECT_FALSE(completion->first);
        // The cause has to reach the caller inside the message; the words around it are free to
        // vary.
        EXPECT_NE(completion->second.find(c.expected), std::string::npos) << completion->second;
        EXPECT_EQ(filesUnder(box.folder()), filesBefore);
        EXPECT_EQ(library->fetchAssets(), before);
    }
}

TEST_F(AssetCreationTest, SavesAnEncodedJpegAsItIsAndRefusesAnythingElse) {
    const auto jpeg = imaging::encodeJpeg(*test::photoLike(24, 16));
    ASSERT_TRUE(jpeg.ok());
    std::string placeholder;
    std::optional<std::pair<bool, std::string>> completion;
    library->performChanges(
        [&](ChangeRequest& changes) { placeholder = changes.creationRequestForAsset(*jpeg).placeholderLocalIdentifier; },
        [&](bool ok, const std::string& error) {
            completion = {ok, error};
        });
    ASSERT_TRUE(loop.runUntil([&] { return completion.has_value(); }));
    ASSERT_TRUE(completion->first) << completion->second;
    const FetchResult found = library->fetchAssets({placeholder});
    ASSERT_EQ(found.size(), 1u);
    const std::string saved = box.read(found.front().relativePath);
    // Every byte must match, which rules out a second encoding as well as any metadata added on
    // the way.
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), *jpeg);

    const FetchResult before = library->fetchAssets();
    const auto filesBefore = filesUnder(box.folder());
    const auto png = imaging::encodePng(*test::photoLike(8, 8));
    // Clears the first save's result; otherwise the wait below would end at once and the checks
    // would read the old completion.
    completion.reset();
    library->performChanges([&](ChangeRequest& changes) { changes.creationRequestForAsset(*png); },
                            [&](bool ok, const std::string& error) {
                                completion = {ok, error};
                            });
    ASSERT_TRUE(loop.runUntil([&] { return completion.has_value(); }));
    EXPECT_FALSE(completion->first);
    EXPECT_NE(completion->second.find("not a JPEG"), std::string::npos) << completion->second;
    // The refused PNG must leave neither a file nor an asset, and the JPEG saved before it must
    // still be there.
    EXPECT_EQ(filesUnder(box.folder()), filesBefore);
    EXPECT_EQ(library->fetchAssets(), before);
}

}  // namespace
}  // namespace brimlux::photos
