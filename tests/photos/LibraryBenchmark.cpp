// SPDX-License-Identifier: MIT
// Times the library service on a generated folder (not a test: numbers only).
//   brimlux_photos_bench CACHE_DIR [COUNT=10000] [BIG_JPEG...]
//   brimlux_photos_bench --scan FOLDER INDEX   (one first scan, for /usr/bin/time)
//   brimlux_photos_bench --decode FILE N [whole]   (one 1/N decode; "whole": the
//       file read whole, its page decoded whole and then reduced, to compare)
// The folder of COUNT 640 x 480 JPEGs (a tenth of them copies under new names
// with other modification times) is generated once into CACHE_DIR/library.
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/support/Fixtures.h"

using namespace brimlux;
using Clock = std::chrono::steady_clock;

namespace {

// Prints timings for one of three modes, chosen by the first argument. The decode and scan modes
// each time a single operation and exit. Otherwise the argument is a cache folder: main fills it
// with photos if needed, times a first indexing and a re-open, then times thumbnails for each
// further JPEG named. Elapsed times come from a steady clock, so a change of the system time does
// not disturb them.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The "done" file is written last, so a run that was interrupted starts over and writes the same
// paths again instead of timing a partial folder.
void generate(const std::string& folder, int count) {
    if (std::filesystem::exists(folder + "/done")) return;
    std::filesystem::create_directories(folder);
    // Bytes of the latest encoded photo. Every tenth file repeats them, so p9 is a copy of p8; the
    // first file is always encoded, which means there is something to copy.
    std::vector<uint8_t> last;
    for (int i = 0; i < count; ++i) {
        // At most 500 photos share a subfolder: number 1234 becomes d2/p1234.jpg.
        const std::string path = folder + "/d" + std::to_string(i / 500) + "/p" + std::to_string(i) + ".jpg";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (i % 10 == 9) {
            // The stream is a temporary, closed at the end of the statement. Its last write
            // therefore comes before the times are set below and cannot overwrite them.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(last.data()), std::streamsize(last.size()));
            // Access time, then modification time. Copies lie ten minutes apart, as i grows by 10
            // and each step counts 60 seconds.
            timespec times[2] = {{1'500'000'000 + i * 60, 0}, {1'500'000'000 + i * 60, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            continue;
        }
        imaging::PhotoMetadata metadata;
        // Capture dates step by one day and start again after 977 photos, so photo 977 shares its
        // date with photo 0 and large folders contain ties.
        metadata.captureTime = 1'400'000'000 + int64_t(i % 977) * 86'400;
        imaging::JpegEncodeOptions options;
        options.metadata = &metadata;
        last = imaging::encodeJpeg(*test::photoLike(640, 480, uint32_t(i)), options).value();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(last.data()), std::streamsize(last.size()));
    }
    std::ofstream(folder + "/done");
}

// Takes a copy so the caller's order survives the sort. The list must not be empty; nine values
// give the fifth smallest, and an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: brimlux_photos_bench CACHE_DIR [COUNT] [BIG_JPEG...]\n";
        return 2;
    }
    if (std::string(argv[1]) == "--decode" && argc >= 4) {
        // Started before the file is read, so both ways of decoding include their reading time.
        const auto t = Clock::now();
        const int n = std::atoi(argv[3]);
        imaging::DecodeOptions options;
        // Only the presence of a fourth argument counts, not its text. With N = 8 the decoder is
        // asked for 1/8 directly; with the extra argument it decodes at full size and boxReduce
        // divides by 8 afterwards.
        options.scaleDenominator = argc > 4 ? 1 : n;
        const std::string content = argc > 4 ? imaging::readWholeFile(argv[2]).value() : std::string();
        auto decoded = argc > 4 ? imaging::decodeImageData({reinterpret_cast<const uint8_t*>(content.data()), content.size()},
                                                           argv[2], options)
                                : imaging::decodeImageFile(argv[2], options);
        // The comma prints the error and then yields 1 as the exit status.
        if (!decoded) return std::cerr << decoded.error() << "\n", 1;
        const imaging::Bitmap reduced = argc > 4 ? imaging::codec::boxReduce(*decoded->bitmap, n) : *decoded->bitmap;
        std::cout << "1/" << n << " decode: " << msSince(t) << " ms, " << reduced.width() << " x " << reduced.height() << "\n";
        return 0;
    }
    if (std::string(argv[1]) == "--scan" && argc == 4) {
        photos::LibraryOptions options;
        options.folder = argv[2];
        options.indexPath = argv[3];
        // An index left by an earlier run would turn the first scan into a re-open.
        std::filesystem::remove(options.indexPath);
        const auto t = Clock::now();
        auto library = photos::PhotoLibrary::open(options);
        if (!library) return std::cerr << library.error() << "\n", 1;
        // The operands of << are evaluated left to right, so the time is taken before the fetch
        // and covers the open alone.
        std::cout << "first scan: " << msSince(t) << " ms, " << (*library)->fetchAssets().size() << " assets\n";
        return 0;
    }
    const std::string cache = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    // The count is part of the name, so runs of different sizes do not share a folder or its
    // "done" file.
    const std::string folder = cache + "/library-" + std::to_string(count);
    generate(folder, count);
    const std::string index = cache + "/index.sqlite";
    std::filesystem::remove(index);

    photos::LibraryOptions options;
    options.folder = folder;
    options.indexPath = index;
    auto t = Clock::now();
    auto library = photos::PhotoLibrary::open(options);
    if (!library) return std::cerr << library.error() << "\n", 1;
    std::cout << "first indexing of " << count << " files: " << msSince(t) << " ms, " << (*library)->fetchAssets().size()
              << " assets\n";
    library = photos::PhotoLibrary::open(options);  // warm the file cache
    // Closes the library before the clock starts, so the timed open does not run beside a live
    // one. The result now holds a null pointer and must not be used again.
    library.value().reset();
    t = Clock::now();
    auto reopened = photos::PhotoLibrary::open(options);
    // Fetched before the time is printed, so this figure includes the first fetch, unlike the one
    // for the first indexing.
    const auto fetched = reopened.value()->fetchAssets();
    std::cout << "re-open unchanged until the first fetch result: " << msSince(t) << " ms (" << fetched.size() << ")\n";

    dispatch::RunLoop loop;
    for (int i = 3; i < argc; ++i) {
        // Made absolute because it is compared with absolutePath() below.
        const std::string big = std::filesystem::absolute(argv[i]).string();
        const std::string dir = std::filesystem::path(big).parent_path().string();
        photos::LibraryOptions one;
        one.folder = dir;
        one.indexPath = cache + "/big-index.sqlite";
        // A request needs an asset rather than a path, so the JPEG's own folder is opened as a
        // library and searched for it.
        auto bigLibrary = photos::PhotoLibrary::open(one).value();
        photos::Asset asset;
        for (const auto& a : bigLibrary->fetchAssets())
            if (bigLibrary->absolutePath(a) == big) asset = a;
        const std::string thumbs = cache + "/thumbnails";
        photos::ImageManager manager(*bigLibrary, {nullptr, thumbs});
        auto once = [&] {
            photos::ImageRequestOptions o;
            o.deliveryMode = photos::DeliveryMode::highQuality;
            o.resizeMode = photos::ResizeMode::exact;
            bool done = false;
            const auto start = Clock::now();
            // The callback sets a local by reference; running the loop until it is set keeps that
            // local alive long enough.
            manager.requestImage(asset, {180, 180}, photos::ContentMode::aspectFit, o,
                                 [&](auto, const photos::ImageResultInfo&) { done = true; });
            loop.runUntil([&] { return done; });
            // Taken before the wait for the queue, so storing the thumbnail is not counted. The
            // wait still matters: the next request must find the thumbnail stored, and the next
            // removal must not meet a write in progress.
            const double ms = msSince(start);
            dispatch::waitForGlobalQueue();  // the thumbnail is stored after it is shown
            return ms;
        };
        std::vector<double> uncached, cached;
        for (int r = 0; r < 9; ++r) {
            // Emptying the cache makes the first request of each pair decode the photo, while the
            // second finds what the first stored.
            std::filesystem::remove_all(thumbs);
            uncached.push_back(once());
            cached.push_back(once());
        }
        std::vector<double> decodeOnly;
        for (int r = 0; r < 9; ++r) {
            // The same file without the library or the image manager, to show how much of the
            // uncached time is decoding.
            const auto start = Clock::now();
            imaging::DecodeOptions eighth;
            eighth.scaleDenominator = 8;
            (void)imaging::decodeImageFile(big, eighth);
            decodeOnly.push_back(msSince(start));
        }
        std::cout << argv[i] << ": 1/8 DCT decode alone median " << median(decodeOnly) << " ms\n";
        std::cout << argv[i] << ": 180 x 180 fit thumbnail uncached median " << median(uncached)
                  << " ms, from the thumbnail cache median " << median(cached) << " ms\n";
    }
    return 0;
}
