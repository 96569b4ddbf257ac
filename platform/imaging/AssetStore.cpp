// SPDX-License-Identifier: MIT
#include "platform/imaging/AssetStore.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging {
namespace fs = std::filesystem;

// Turns an asset name into a file and the file into pixels. Candidate folders are listed in order
// of preference, a name is tried in a few subfolders of each, and the first regular file found is
// decoded as a PNG. A name that is refused or not found travels as an empty path until readAsset
// turns it into an error. No state is kept between calls: each lookup consults the environment and
// the file system again, and each load decodes anew.
std::vector<std::string> AssetStore::searchFolders() {
    std::vector<std::string> folders;
    if (const char* env = std::getenv("BRIMLUX_ASSETS")) {
        std::string list = env;
        size_t start = 0;
        // The bound is <= because a trailing colon leaves start equal to the size, where substr
        // still gives an empty piece. So "a::b:" yields a and b, with the empty pieces skipped.
        while (start <= list.size()) {
            const size_t colon = list.find(':', start);
            std::string one = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!one.empty()) folders.push_back(one);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        // An explicit asset set replaces the installed one rather than patching it.
        if (!folders.empty()) return folders;
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A helper program (in libexec/brimlux/) is one folder deeper than bin/.
        const std::string folder = exe.parent_path().string(), helpers = "/" BRIMLUX_HELPERS_DIR;
        // The slash at the front of helpers makes the match begin at a whole folder name, so a
        // folder that merely ends in the same letters is treated like bin/.
        const bool helper = folder.size() > helpers.size() && folder.ends_with(helpers);
        folders.push_back(
            (exe.parent_path() / (helper ? BRIMLUX_ASSETS_FROM_HELPERS : BRIMLUX_ASSETS_FROM_BIN)).lexically_normal().string());
    }
    // Added even when the executable's path could not be read, so the list is never empty. Folders
    // are not checked for existence here; pathIn passes over those without the file.
    folders.push_back(BRIMLUX_DEFAULT_ASSET_DIR);
    return folders;
}

namespace {

std::string pathIn(const std::string& name, std::initializer_list<const char*> subfolders) {
    // Names are ours (L1, D3, ...); refuse anything that could leave the folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    // Folder order outranks subfolder order: a match in the last subfolder of the first folder
    // wins over one in the first subfolder of the second.
    for (const std::string& folder : AssetStore::searchFolders()) {
        for (const char* sub : subfolders) {
            const fs::path p = fs::path(folder) / sub / (name + ".png");
            std::error_code ec;
            // With the error code overload, a missing or unreadable path counts as no match
            // instead of throwing.
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

// Only path decides what is read; name serves the error message, which is why stripNamed can pass
// a prefixed one.
Result<Picture> readAsset(const std::string& name, const std::string& path) {
    if (path.empty()) {
        std::string where;
        for (const auto& f : AssetStore::searchFolders()) where += (where.empty() ? "" : ", ") + f;
        return Result<Picture>::failure("asset image \"" + name + "\" not found in " + where);
    }
    // Our assets are PNGs made upright by our generator: their pixels are all we
    // read, so the metadata parse a photo needs is skipped (33 lookup images
    // are read at start-up).
    auto bytes = readWholeFile(path);
    if (!bytes) return Result<Picture>::failure(bytes.error());
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The format is judged by content, since pathIn guarantees no more than the .png ending.
    if (sniffFormat(data) != ImageFormat::png) return Result<Picture>::failure(path + ": not a PNG image");
    auto decoded = codec::decodePng(data, path, DecodeOptions{}.maxPixels);
    if (!decoded) return Result<Picture>::failure(decoded.error());
    return Picture(std::make_shared<const Bitmap>(std::move(decoded).value()), 1.0, Orientation::up);
}

}  // namespace

// The empty subfolder stands for the folder itself and is tried first, so a file there hides one
// of the same name in luts/ or dust/.
std::string AssetStore::pathFor(const std::string& name) { return pathIn(name, {"", "luts", "dust"}); }

Result<Picture> AssetStore::imageNamed(const std::string& name) { return readAsset(name, pathFor(name)); }

Result<Image> AssetStore::textureNamed(const std::string& name) {
    const std::string path = pathFor(name);
    if (!path.empty()) {
        auto bytes = readWholeFile(path);
        if (!bytes) return Result<Image>::failure(bytes.error());
        const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
        // A refusal here is not an error: the file goes on to readAsset, which reads it again and
        // either decodes it as an ordinary picture or reports why it cannot.
        if (auto grey = codec::decodeGreyPng(data, path, DecodeOptions{}.maxPixels)) {
            codec::GreyPlane plane = std::move(grey).value();  // moved, not copied: 16 MB a texture
            return Image::fromGrey(plane.width, plane.height, std::move(plane.values));
        }
    }
    auto picture = readAsset(name, path);
    if (!picture) return Result<Image>::failure(picture.error());
    return Image::fromPictureCompact(*picture);
}

std::string AssetStore::stripPathFor(const std::string& name) { return pathIn(name, {"strips"}); }

Result<Picture> AssetStore::stripNamed(const std::string& name) { return readAsset("strips/" + name, stripPathFor(name)); }

}  // namespace brimlux::imaging
