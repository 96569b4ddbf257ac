// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/ThumbnailCache.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::photos {
namespace {

// Pairs a temporary folder with a ThumbnailCache inside it, for tests that store a thumbnail and
// then load it or inspect its file. A photo here is a file with a line of text: the cache is
// handed the drawn thumbnail separately, together with the photo's size and modification time.
// storeFor reads those two from disk just before storing, so the photo has to be written first.
// The folder is declared before the cache because the cache's path is taken from it.
struct CacheFixture {
    test::TempDir dir;
    ThumbnailCache cache{dir.file("cache/thumbnails")};

    std::string photo(const std::string& name) const {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << "stands in for a photo";
        return path;
    }
    // The results come back through references because ASSERT_EQ needs a function that returns
    // void. The time is in nanoseconds: 2 s and 5 ns give 2'000'000'005, and the cast comes before
    // the product to keep it in 64 bits.
    static void stat(const std::string& path, int64_t& size, int64_t& ns) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        size = st.st_size;
        ns = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    void storeFor(const std::string& path, ThumbnailFlavor flavor, int w, int h) const {
        int64_t size = 0, ns = 0;
        stat(path, size, ns);
        ASSERT_TRUE(cache.store(path, flavor, *test::solid(w, h, {0, 200, 0, 255}), size, ns).ok());
    }
};

// Storing succeeds for each case; the refusal is up to load. One side over the limit is enough:
// 128 x 129 fails as normal and 300 x 10 as large.
TEST(ThumbnailCacheTest, CachedThumbnailsLargerThanTheirFlavorAreRefused) {
    struct Case {
        ThumbnailFlavor flavor;
        int w, h;
        bool served;
    };
    const Case cases[] = {
        {ThumbnailFlavor::normal, 96, 128, true},   {ThumbnailFlavor::normal, 128, 129, false},
        {ThumbnailFlavor::normal, 600, 600, false}, {ThumbnailFlavor::large, 256, 200, true},
        {ThumbnailFlavor::large, 300, 10, false},
    };
    CacheFixture f;
    const std::string path = f.photo("p.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        f.storeFor(path, c.flavor, c.w, c.h);
        const auto loaded = f.cache.load(path, c.flavor);
        EXPECT_EQ(loaded.has_value(), c.served);
        if (loaded) {
            EXPECT_EQ(loaded->width(), c.w);
        }
    }
}

TEST(ThumbnailCacheTest, AnAbsurdClaimedSizeIsRefusedFromTheHeader) {
    CacheFixture f;
    const std::string path = f.photo("p.jpg");
    f.storeFor(path, ThumbnailFlavor::normal, 100, 100);
    const std::string thumb = f.cache.thumbnailPath(path, ThumbnailFlavor::normal);
    std::string png = imaging::readWholeFile(thumb).value();
    // A PNG starts with 8 signature bytes and a 4-byte chunk length, so the chunk type sits at 12,
    // the width at 16 and the height at 20.
    ASSERT_EQ(png.compare(12, 4, "IHDR"), 0);
    for (const size_t at : {size_t(16), size_t(20)}) {  // 14000 x 14000, big-endian
        // 0x36B0 is 54 * 256 + 176 = 14000.
        png[at] = 0, png[at + 1] = 0, png[at + 2] = char(0x36), png[at + 3] = char(0xB0);
    }
    std::ofstream(thumb, std::ios::binary | std::ios::trunc) << png;
    EXPECT_FALSE(f.cache.load(path, ThumbnailFlavor::normal));
}

TEST(ThumbnailCacheTest, UrisKeepEveryByteOfTheName) {
    struct Case {
        std::string path, uri;
    };
    const Case cases[] = {
        {"/p/a\xff.jpg", "file:///p/a%FF.jpg"},
        {"/p/a\xfe.jpg", "file:///p/a%FE.jpg"},
        {"/p/caf\xc3\xa9 1.jpg", "file:///p/caf%C3%A9%201.jpg"},
        {"/p/50%#?;.jpg", "file:///p/50%25%23%3F%3B.jpg"},
        {"/p/a-b_c.d~e!$&'()*+,=:@.jpg", "file:///p/a-b_c.d~e!$&'()*+,=:@.jpg"},
        {std::string("/p/nl\n\x01.jpg"), "file:///p/nl%0A%01.jpg"},
    };
    // The percent sign is itself escaped, to %25, so a name that already holds the text %FF cannot
    // be taken for the byte 0xFF.
    for (const Case& c : cases) EXPECT_EQ(ThumbnailCache::uriForPath(c.path), c.uri);

    // Two names that differ only in bytes that are not UTF-8 keep apart.
    CacheFixture f;
    const std::string ff = f.photo("a\xff.jpg"), fe = f.photo("a\xfe.jpg");
    EXPECT_NE(f.cache.thumbnailPath(ff, ThumbnailFlavor::normal), f.cache.thumbnailPath(fe, ThumbnailFlavor::normal));
    // One of the two photos gets a thumbnail; finding one for the other would mean they share an
    // entry.
    f.storeFor(ff, ThumbnailFlavor::normal, 20, 10);
    EXPECT_TRUE(f.cache.load(ff, ThumbnailFlavor::normal));
    EXPECT_FALSE(f.cache.load(fe, ThumbnailFlavor::normal));
}

TEST(ThumbnailCacheTest, FoldersAndFilesArePrivateFromTheStart) {
    CacheFixture f;
    const std::string path = f.photo("p.jpg");
    // A umask of 0 would let any mode asked for through: only 0700/0600 can pass.
    const mode_t before = ::umask(0);
    f.storeFor(path, ThumbnailFlavor::large, 10, 10);
    ::umask(before);
    const std::string thumb = f.cache.thumbnailPath(path, ThumbnailFlavor::large);
    struct stat st {};
    ASSERT_EQ(::stat(thumb.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The parent folder cache is checked too, not just the folder that holds the file.
    for (const std::string& folder :
         {f.dir.file("cache"), f.dir.file("cache/thumbnails"), f.dir.file("cache/thumbnails/large")}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

}  // namespace
}  // namespace brimlux::photos
