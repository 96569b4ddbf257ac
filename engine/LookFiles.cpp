// SPDX-License-Identifier: MIT
#include "engine/LookFiles.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/LutManager.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::engine {

using imaging::Bitmap;
using imaging::LookTable;

namespace {

constexpr int kLookupImageSide = 512;

bool isHaldSide(int side) {
    for (int level = 2; level <= 16; ++level)
        if (level * level * level == side) return true;
    return false;
}

/// How much neighbouring entries differ along green and blue (red runs the
/// same way in both layouts), summed over the colour channels.
uint64_t roughness(const uint8_t* cube, int n) {
    const size_t sg = size_t(n) * 4, sb = size_t(n) * n * 4;
    uint64_t sum = 0;
    for (int b = 0; b + 1 < n; ++b)
        for (int g = 0; g + 1 < n; ++g) {
            const uint8_t* p = cube + size_t(b) * sb + size_t(g) * sg;
            for (int i = 0; i < n * 4; ++i) {
                if ((i & 3) == 3) continue;
                sum += uint64_t(std::abs(int(p[i + sg]) - int(p[i]))) + uint64_t(std::abs(int(p[i + sb]) - int(p[i])));
            }
        }
    return sum;
}

/// A look image holds numbers, not a picture: a colour profile must not convert
/// them. The PNG without its iCCP chunk (the profile the decoder would apply),
/// kept in `storage`; the bytes as they are when there is none or the chunks
/// are damaged (the decoder then says how).
std::span<const uint8_t> withoutProfile(std::span<const uint8_t> png, std::vector<uint8_t>& storage) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12) break;
        const size_t end = at + 12 + length;
        if (std::memcmp(png.data() + at + 4, "iCCP", 4) == 0) {
            storage.assign(png.begin(), png.begin() + std::ptrdiff_t(at));
            storage.insert(storage.end(), png.begin() + std::ptrdiff_t(end), png.end());
            return storage;
        }
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) break;  // the profile comes before the pixels
        at = end;
    }
    return png;
}

Result<LookTable> readLookImage(std::span<const uint8_t> bytes, const std::string& name) {
    using R = Result<LookTable>;
    // The size first: a picture of any other size is refused before it is decoded.
    auto size = imaging::codec::readPngSize(bytes, name);
    if (!size) return R::failure(size.error());
    const bool lookupImage = size->width == kLookupImageSide && size->height == kLookupImageSide;
    if (!lookupImage && !(size->width == size->height && isHaldSide(size->width)))
        return R::failure(name + ": is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                          " pixels; a look image is a Hald image (square, side 8, 27, 64, 125, ... 4096 for "
                          "levels 2 to 16) or a 512 x 512 lookup image");
    std::vector<uint8_t> storage;
    auto decoded = imaging::codec::decodePng(withoutProfile(bytes, storage), name, uint64_t(4096) * 4096);
    if (!decoded) return R::failure(decoded.error());
    const Bitmap& bitmap = decoded.value();
    if (!lookupImage) return imaging::cubeFromHald(bitmap, name);

    const int n = LutManager::kCubeDimension;
    auto tiled = LutManager::colorCubeData(imaging::Picture(std::make_shared<const Bitmap>(bitmap)), n);
    if (!tiled) return R::failure(name + ": " + tiled.error());
    if (roughness(bitmap.data(), n) < roughness((*tiled)->data(), n)) return imaging::cubeFromHald(bitmap, name);
    LookTable table;
    table.dimension = n;
    table.data = std::move(tiled).value();
    return table;
}

}  // namespace

Result<LookTable> readLook(std::span<const uint8_t> bytes, const std::string& name) {
    const imaging::ImageFormat format = imaging::sniffFormat(bytes);
    if (format == imaging::ImageFormat::png) return readLookImage(bytes, name);
    // A photo, or any file with bytes no text has, is no table a person wrote:
    // saying which line of it is wrong would only puzzle them.
    if (format != imaging::ImageFormat::unknown || std::find(bytes.begin(), bytes.end(), uint8_t(0)) != bytes.end())
        return Result<LookTable>::failure(name + ": not a look file (.cube, Hald image or lookup image)");
    return imaging::parseCubeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
}

Result<LookTable> readLookFile(const std::string& path) {
    auto bytes = imaging::readWholeFile(path, kMaxLookFileBytes);
    if (!bytes) return Result<LookTable>::failure(bytes.error());
    return readLook({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, path);
}

Result<PersonalLook> addLook(const LookStore& store, const std::string& file, std::optional<std::string> name) {
    using R = Result<PersonalLook>;
    auto checked = LookStore::checkedName(name ? *name : LookStore::defaultName(file));
    if (!checked) return R::failure(file + ": " + checked.error() + (name ? "" : " (give one with --name)"));

    auto bytes = imaging::readWholeFile(file, kMaxLookFileBytes);
    if (!bytes) return R::failure(bytes.error());
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    auto table = readLook(data, file);
    if (!table) return R::failure(table.error());

    const bool image = imaging::sniffFormat(data) == imaging::ImageFormat::png;
    PersonalLook look{*checked, store.pathFor(*checked, image ? ".png" : ".cube")};
    // Another `looks add` of the same name, as a .cube where this is a .png,
    // would not meet this one's file: the name is checked and taken under the lock.
    auto held = store.exclusive();
    if (!held) return R::failure(held.error());
    if (store.find(*checked)) return R::failure(file + ": there is already a look named '" + *checked + "'");
    if (Status written = imaging::writeFileAtomically(look.path, data, imaging::ExistingFile::keep); !written)
        return R::failure(written.error());
    return look;
}

}  // namespace brimlux::engine
