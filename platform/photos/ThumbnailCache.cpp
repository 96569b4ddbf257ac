// SPDX-License-Identifier: MIT
#include "platform/photos/ThumbnailCache.h"

#include <QCryptographicHash>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/FolderScanner.h"

namespace brimlux::photos {

namespace {

// Keeps thumbnails as PNG files whose tEXt chunks name the source file and version they were made
// from. Storing encodes the bitmap, splices the tags in behind the PNG header and writes the
// result under a name derived from the source's URI. Loading derives the same name, then checks
// header size and tags before it decodes any pixels. Both directions share uriForPath,
// thumbnailPath and wholeSeconds, so a change to one of these turns files already cached into
// misses. The base folder is the object's one piece of state and is settled at construction.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The CRC-32 that closes each PNG chunk, computed a byte at a time from a table built on the first
// call. As a check value, "123456789" gives 0xCBF43926.
uint32_t crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores integers with the highest byte first: 258 is appended as 00 00 01 02.
void appendBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

// The caller must make sure that four bytes exist from `at` on. Going through uint8_t keeps a byte
// above 0x7F from being sign-extended over the higher bits.
uint32_t readBigEndian(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

/// The size a PNG's header claims, read before anything is decoded: a
/// thumbnail is small by definition, and a cached file claiming more was put
/// there by someone else or is damaged, either way not worth its decoding.
bool headerFitsThumbnail(const std::string& png, int side) {
    // The length test comes first so that the fixed offsets below lie inside the string: signature
    // at 0, chunk length at 8, type at 12, width at 16, height at 20.
    if (png.size() < 8 + 8 + 13 || png.compare(0, 8, kPngSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) return false;
    const uint32_t width = readBigEndian(png, 16), height = readBigEndian(png, 20);
    // Compared as unsigned, so a claimed width of 0x80000000 counts as huge, not as negative.
    return width > 0 && height > 0 && width <= uint32_t(side) && height <= uint32_t(side);
}

/// Creates the folder and its missing parents with mode 0700; folders that
/// exist keep their mode.
void makePrivateFolders(const std::string& folder) {
    // For "/a/b" this tries "/a", then the whole path once no slash is left. Starting at 1 skips
    // the root slash. The result of mkdir is ignored because it also fails for a folder that
    // already exists.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (!prefix.empty()) ::mkdir(prefix.c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

/// Thumb::MTime holds whole seconds.
int64_t wholeSeconds(int64_t ns) { return ns >= 0 ? ns / 1'000'000'000 : -((-ns + 999'999'999) / 1'000'000'000); }

}  // namespace

// xxLarge leaves the switch for the final return, so every path returns a value without needing a
// default case.
int thumbnailSide(ThumbnailFlavor flavor) {
    switch (flavor) {
        case ThumbnailFlavor::normal: return 128;
        case ThumbnailFlavor::large: return 256;
        case ThumbnailFlavor::xLarge: return 512;
        case ThumbnailFlavor::xxLarge: break;
    }
    return 1024;
}

namespace {

// The slashes at both ends let thumbnailPath join base, folder and file name directly.
const char* folderOf(ThumbnailFlavor flavor) {
    switch (flavor) {
        case ThumbnailFlavor::normal: return "/normal/";
        case ThumbnailFlavor::large: return "/large/";
        case ThumbnailFlavor::xLarge: return "/x-large/";
        case ThumbnailFlavor::xxLarge: break;
    }
    return "/xx-large/";
}

}  // namespace

std::map<std::string, std::string> pngTextChunks(const std::string& png) {
    std::map<std::string, std::string> texts;
    if (png.compare(0, 8, kPngSignature, 8) != 0) return texts;
    // Every chunk takes 12 bytes besides its data: length, type and CRC, four each.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = readBigEndian(png, at);
        // The loop condition keeps this subtraction from wrapping below zero. With 100 bytes and
        // `at` at 33, a chunk may claim at most 55 bytes of data; a longer claim ends the walk
        // with the texts found so far.
        if (length > png.size() - at - 12) break;
        const std::string type = png.substr(at + 4, 4);
        if (type == "IEND") break;
        if (type == "tEXt") {
            const std::string data = png.substr(at + 8, length);
            const size_t nul = data.find('\0');
            // The first zero byte separates keyword from text. A chunk without one is skipped, and
            // a repeated keyword keeps its last text.
            if (nul != std::string::npos) texts[data.substr(0, nul)] = data.substr(nul + 1);
        }
        at += 12 + length;
    }
    return texts;
}

// Expects the input to start with the signature and a 13-byte IHDR, 33 bytes together; anything
// shorter comes back unchanged. New chunks go before those already present, so for a keyword in
// both, pngTextChunks returns the older text.
std::string withPngTextChunks(const std::string& png, const std::map<std::string, std::string>& texts) {
    constexpr size_t kAfterHeader = 8 + 12 + 13;  // signature, then the IHDR chunk
    if (png.size() < kAfterHeader) return png;
    std::string out = png.substr(0, kAfterHeader);
    for (const auto& [key, text] : texts) {
        // The body begins with the chunk type because the CRC covers type and data, while the
        // length counts the data alone, hence the 4 taken off below. "Software" with "Brimlux"
        // makes a body of 20 bytes and a length of 16. The zero byte needs the counted
        // constructor, as a "\0" literal would append nothing.
        const std::string body = "tEXt" + key + std::string(1, '\0') + text;
        appendBigEndian(out, uint32_t(body.size() - 4));
        out += body;
        appendBigEndian(out, crc32(body));
    }
    out.append(png, kAfterHeader, std::string::npos);
    return out;
}

// The environment is read once, here, so later changes to it do not move the cache. An
// XDG_CACHE_HOME that is set but empty counts as unset.
ThumbnailCache::ThumbnailCache(std::string baseFolder) : base_(std::move(baseFolder)) {
    if (base_.empty()) {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        base_ = (xdg && *xdg ? std::string(xdg) : std::string(home ? home : "/tmp") + "/.cache") + "/thumbnails";
    }
}

std::string ThumbnailCache::uriForPath(const std::string& absolutePath) {
    // Built from the path's bytes: a name that is not UTF-8 must keep every
    // byte, or two such names share one thumbnail. What stays unescaped is
    // what other thumbnailers leave, so they find the same cached files.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto keep = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-._~!$&'()*+,=:@/").find(char(c)) != std::string_view::npos;
    };
    std::string uri = "file://";
    // Room for the worst case, in which each byte becomes three characters.
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const unsigned char c : absolutePath) {
        if (keep(c)) {
            uri.push_back(char(c));
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 15]);
        }
    }
    return uri;
}

// The digest only supplies a file name of fixed length, 32 hex digits; readThumbnail still
// compares the full URI stored inside the file.
std::string ThumbnailCache::thumbnailPath(const std::string& absolutePath, ThumbnailFlavor flavor) const {
    const QByteArray md5 = QCryptographicHash::hash(QByteArray::fromStdString(uriForPath(absolutePath)), QCryptographicHash::Md5);
    return base_ + folderOf(flavor) + md5.toHex().toStdString() + ".png";
}

// A key of our own, in the namespace the thumbnail standard leaves to
// applications; other programs ignore it.
constexpr const char* kEmbeddedPreviewKey = "X-Brimlux::EmbeddedPreview";

std::optional<imaging::Bitmap> ThumbnailCache::load(const std::string& absolutePath, ThumbnailFlavor flavor,
                                                    bool* embeddedPreview) const {
    int64_t size = 0, modificationNs = 0;
    // The source is examined first because its current time and size decide whether the cached
    // file still applies.
    if (!statFile(absolutePath, size, modificationNs)) return std::nullopt;
    Result<std::string> png = imaging::readWholeFile(thumbnailPath(absolutePath, flavor), 8u << 20);
    if (!png) return std::nullopt;
    return readThumbnail(*png, uriForPath(absolutePath), wholeSeconds(modificationNs), size, flavor, embeddedPreview);
}

// Cheap checks run before the decoding. URI and modification time must be present and match, while
// a size is compared only if the file carries one. `embeddedPreview` is written only on success,
// so after a nullopt it still holds the caller's value.
std::optional<imaging::Bitmap> ThumbnailCache::readThumbnail(const std::string& png, const std::string& uri, int64_t mtime,
                                                             int64_t fileSize, ThumbnailFlavor flavor, bool* embeddedPreview) {
    if (!headerFitsThumbnail(png, thumbnailSide(flavor))) return std::nullopt;
    const auto texts = pngTextChunks(png);
    auto tagged = texts.find("Thumb::URI"), stamp = texts.find("Thumb::MTime"), bytes = texts.find("Thumb::Size");
    if (tagged == texts.end() || tagged->second != uri) return std::nullopt;
    // Tests for equality, not for age, so a source replaced by a file with an earlier time is a
    // miss too.
    if (stamp == texts.end() || stamp->second != std::to_string(mtime)) return std::nullopt;
    if (bytes != texts.end() && bytes->second != std::to_string(fileSize)) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(png.data());
    imaging::DecodeOptions options;
    // The full square of the flavor, for example 256 × 256 = 65536 pixels for large.
    options.maxPixels = uint64_t(thumbnailSide(flavor)) * uint64_t(thumbnailSide(flavor));
    Result<imaging::DecodedImage> decoded = imaging::decodeImageData({data, png.size()}, "thumbnail", options);
    if (!decoded || !decoded->bitmap) return std::nullopt;
    if (embeddedPreview) {
        const auto marked = texts.find(kEmbeddedPreviewKey);
        *embeddedPreview = marked != texts.end() && marked->second == "1";
    }
    return *decoded->bitmap;
}

// Encoding comes first, so a failure there returns before any folder is made. The bitmap's size is
// not checked here: one larger than the flavor's side is written, but readThumbnail then refuses
// it.
Status ThumbnailCache::store(const std::string& absolutePath, ThumbnailFlavor flavor, const imaging::Bitmap& thumbnail,
                             int64_t size, int64_t modificationNs, bool embeddedPreview) const {
    const int64_t mtime = wholeSeconds(modificationNs);
    Result<std::vector<uint8_t>> png = imaging::encodePng(thumbnail);
    if (!png) return Status::failure(png.error());
    std::map<std::string, std::string> texts{{"Thumb::URI", uriForPath(absolutePath)},
                                             {"Thumb::MTime", std::to_string(mtime)},
                                             {"Thumb::Size", std::to_string(size)},
                                             {"Software", "Brimlux"}};
    // Left out when false; readThumbnail takes a missing key as false.
    if (embeddedPreview) texts[kEmbeddedPreviewKey] = "1";
    const std::string tagged = withPngTextChunks(std::string(png->begin(), png->end()), texts);
    const std::string target = thumbnailPath(absolutePath, flavor);
    // Thumbnails show private photos: nobody else may list or read them, not
    // even between a file's creation and a later chmod.
    makePrivateFolders(target.substr(0, target.rfind('/')));
    // Points into `tagged`, which has to outlive the write below.
    const auto* bytes = reinterpret_cast<const uint8_t*>(tagged.data());
    return imaging::writeFileAtomically(target, {bytes, tagged.size()}, imaging::ExistingFile::replace, 0600);
}

}  // namespace brimlux::photos
