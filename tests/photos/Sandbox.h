// SPDX-License-Identifier: MIT
// A library folder filled with generated photos for the library service's tests.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::test {

// Gives a test a temporary directory with a Pictures folder in it, and helpers that put generated
// photos or raw bytes there. The index file lies beside Pictures, not in it, so it is never among
// the files of the library. Helpers that take a relative name resolve it against Pictures, while
// scratch names a path outside it. The JPEG and PNG helpers both end in write, which makes missing
// parent folders. Tests usually fill the folder first and then open a PhotoLibrary with
// libraryOptions.
class LibrarySandbox {
public:
    LibrarySandbox() { std::filesystem::create_directories(folder()); }
    std::string folder() const { return (dir_.path() / "Pictures").string(); }
    std::string indexPath() const { return (dir_.path() / "index.sqlite").string(); }
    std::string path(const std::string& relative) const { return folder() + "/" + relative; }
    std::string scratch(const std::string& name) const { return dir_.file(name); }
    /// A library of this folder, indexed in this sandbox.
    photos::LibraryOptions libraryOptions() const {
        photos::LibraryOptions options;
        options.folder = folder();
        options.indexPath = indexPath();
        return options;
    }

    /// A JPEG of `w` x `h` stored pixels, with an EXIF capture time and orientation when given.
    void addJpeg(const std::string& relative, int w, int h, std::optional<int64_t> captureTime = std::nullopt,
                 imaging::Orientation orientation = imaging::Orientation::up, uint32_t seed = 1) const {
        imaging::PhotoMetadata metadata;
        metadata.captureTime = captureTime;
        imaging::JpegEncodeOptions options;
        options.orientation = orientation;
        // Without a capture time the pointer stays unset and no metadata is handed over. The
        // options only point at the local metadata, which therefore has to live until encodeJpeg
        // returns.
        if (captureTime) options.metadata = &metadata;
        auto bytes = imaging::encodeJpeg(*photoLike(w, h, seed), options);
        write(relative, std::string(bytes->begin(), bytes->end()));
    }
    void addPng(const std::string& relative, int w, int h) const {
        auto bytes = imaging::encodePng(*photoLike(w, h));
        write(relative, std::string(bytes->begin(), bytes->end()));
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the caller goes on.
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void setModificationTime(const std::string& relative, int64_t seconds) const {
        // The first entry is the access time and the second the modification time.
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path(relative).c_str(), times, 0);
    }

private:
    TempDir dir_;
};

/// Bytes this process has read through read() and pread() so far.
inline int64_t bytesReadSoFar() {
    // The file holds pairs such as "rchar: 1234". The counter only grows, so callers compare two
    // readings; -1 means it was not found.
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace brimlux::test
