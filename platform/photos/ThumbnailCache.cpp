// SPDX-License-Identifier: MIT
#include "ThumbnailCache.h"

#include <QCryptographicHash>
#include <QUrl>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/FolderScanner.h"

namespace brimlux::photos {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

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

void appendBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

uint32_t readBigEndian(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

/// Thumb::MTime holds whole seconds.
int64_t wholeSeconds(int64_t ns) { return ns >= 0 ? ns / 1'000'000'000 : -((-ns + 999'999'999) / 1'000'000'000); }

}  // namespace

int thumbnailSide(ThumbnailFlavor flavor) { return flavor == ThumbnailFlavor::normal ? 128 : 256; }

std::map<std::string, std::string> pngTextChunks(const std::string& png) {
    std::map<std::string, std::string> texts;
    if (png.compare(0, 8, kPngSignature, 8) != 0) return texts;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = readBigEndian(png, at);
        if (length > png.size() - at - 12) break;
        const std::string type = png.substr(at + 4, 4);
        if (type == "IEND") break;
        if (type == "tEXt") {
            const std::string data = png.substr(at + 8, length);
            const size_t nul = data.find('\0');
            if (nul != std::string::npos) texts[data.substr(0, nul)] = data.substr(nul + 1);
        }
        at += 12 + length;
    }
    return texts;
}

std::string withPngTextChunks(const std::string& png, const std::map<std::string, std::string>& texts) {
    constexpr size_t kAfterHeader = 8 + 12 + 13;  // signature, then the IHDR chunk
    if (png.size() < kAfterHeader) return png;
    std::string out = png.substr(0, kAfterHeader);
    for (const auto& [key, text] : texts) {
        const std::string body = "tEXt" + key + std::string(1, '\0') + text;
        appendBigEndian(out, uint32_t(body.size() - 4));
        out += body;
        appendBigEndian(out, crc32(body));
    }
    out.append(png, kAfterHeader, std::string::npos);
    return out;
}

ThumbnailCache::ThumbnailCache(std::string baseFolder) : base_(std::move(baseFolder)) {
    if (base_.empty()) {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        base_ = (xdg && *xdg ? std::string(xdg) : std::string(home ? home : "/tmp") + "/.cache") + "/thumbnails";
    }
}

std::string ThumbnailCache::uriForPath(const std::string& absolutePath) {
    return QUrl::fromLocalFile(QString::fromStdString(absolutePath)).toEncoded().toStdString();
}

std::string ThumbnailCache::thumbnailPath(const std::string& absolutePath, ThumbnailFlavor flavor) const {
    const QByteArray md5 = QCryptographicHash::hash(QByteArray::fromStdString(uriForPath(absolutePath)), QCryptographicHash::Md5);
    return base_ + (flavor == ThumbnailFlavor::normal ? "/normal/" : "/large/") + md5.toHex().toStdString() + ".png";
}

std::optional<imaging::Bitmap> ThumbnailCache::load(const std::string& absolutePath, ThumbnailFlavor flavor) const {
    int64_t size = 0, modificationNs = 0;
    if (!statFile(absolutePath, size, modificationNs)) return std::nullopt;
    const int64_t mtime = wholeSeconds(modificationNs);
    Result<std::string> png = imaging::readWholeFile(thumbnailPath(absolutePath, flavor), 8u << 20);
    if (!png) return std::nullopt;
    const auto texts = pngTextChunks(*png);
    auto uri = texts.find("Thumb::URI"), stamp = texts.find("Thumb::MTime"), bytes = texts.find("Thumb::Size");
    if (uri == texts.end() || uri->second != uriForPath(absolutePath)) return std::nullopt;
    if (stamp == texts.end() || stamp->second != std::to_string(mtime)) return std::nullopt;
    if (bytes != texts.end() && bytes->second != std::to_string(size)) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(png->data());
    Result<imaging::DecodedImage> decoded = imaging::decodeImageData({data, png->size()}, "thumbnail");
    if (!decoded || !decoded->bitmap) return std::nullopt;
    return *decoded->bitmap;
}

Status ThumbnailCache::store(const std::string& absolutePath, ThumbnailFlavor flavor, const imaging::Bitmap& thumbnail,
                             int64_t size, int64_t modificationNs) const {
    const int64_t mtime = wholeSeconds(modificationNs);
    Result<std::vector<uint8_t>> png = imaging::encodePng(thumbnail);
    if (!png) return Status::failure(png.error());
    const std::string tagged = withPngTextChunks(std::string(png->begin(), png->end()), {{"Thumb::URI", uriForPath(absolutePath)},
                                                                                         {"Thumb::MTime", std::to_string(mtime)},
                                                                                         {"Thumb::Size", std::to_string(size)},
                                                                                         {"Software", "Brimlux"}});
    const std::string target = thumbnailPath(absolutePath, flavor);
    std::error_code ignored;
    std::filesystem::create_directories(target.substr(0, target.rfind('/')), ignored);
    const auto* bytes = reinterpret_cast<const uint8_t*>(tagged.data());
    Status written = imaging::writeFileAtomically(target, {bytes, tagged.size()}, imaging::ExistingFile::replace);
    if (written) ::chmod(target.c_str(), 0600);  // thumbnails show private photos
    return written;
}

}  // namespace brimlux::photos
