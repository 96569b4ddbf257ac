// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/ImageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/HeifCodec.h"
#include "platform/imaging/codec/JpegCodec.h"
#include "platform/imaging/codec/JxlCodec.h"
#include "platform/imaging/codec/PixelRows.h"
#include "platform/imaging/codec/PngCodec.h"
#include "platform/imaging/codec/RawCodec.h"
#include "platform/imaging/codec/RawSniffing.h"
#include "platform/imaging/codec/TiffCodec.h"
#include "platform/imaging/codec/WebpCodec.h"

namespace brimlux::imaging {
namespace {

std::span<const uint8_t> bytesOf(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

std::string notAnImage(const std::string& name, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return name + ": empty file, not an image";
    return name + ": not an image (none of JPEG, PNG, HEIC, AVIF, WebP, JPEG XL, TIFF or a camera raw file)";
}

Result<codec::StoredSize> readStoredSize(ImageFormat format, std::span<const uint8_t> bytes, const std::string& name) {
    switch (format) {
        case ImageFormat::jpeg: return codec::readJpegSize(bytes, name);
        case ImageFormat::png: return codec::readPngSize(bytes, name);
        case ImageFormat::heic:
        case ImageFormat::avif: return codec::readHeifSize(bytes, name);
        case ImageFormat::webp: return codec::readWebpSize(bytes, name);
        case ImageFormat::jxl: return codec::readJxlSize(bytes, name);
        case ImageFormat::tiff: return codec::readTiffSize(bytes, name);
        case ImageFormat::raw: {
            auto header = codec::readRawHeader(bytes, name);
            if (!header.ok()) return Result<codec::StoredSize>::failure(header.error());
            return header->size;
        }
        case ImageFormat::unknown: break;
    }
    return Result<codec::StoredSize>::failure(notAnImage(name, bytes));
}

/// A raw file's EXIF as Exiv2 finds it (none where it finds nothing: LibRaw
/// reads more formats), with LibRaw's orientation and, failing the EXIF, its time.
PhotoMetadata rawMetadata(Result<PhotoMetadata> found, const codec::RawHeader& header) {
    PhotoMetadata metadata = found.ok() ? std::move(found).value() : PhotoMetadata{};
    metadata.orientation = header.orientation;
    if (!metadata.captureTime) metadata.captureTime = header.captureTime;
    return metadata;
}

Result<PhotoMetadata> readRawMetadata(std::span<const uint8_t> bytes, const std::string& name) {
    auto header = codec::readRawHeader(bytes, name);
    if (!header.ok()) return Result<PhotoMetadata>::failure(header.error());
    return rawMetadata(codec::readCameraRawMetadata(bytes, name), header.value());
}

Result<std::string> readFileHead(const std::string& path, size_t count);
Result<ImageInfo> infoFromBytes(std::span<const uint8_t> bytes, const std::string& name, bool metadataMustParse);

/// A descriptor closed when it goes.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

/// A raw file's header and metadata, read from the file in the parts they
/// take: a library scan does not read the raw data of every raw file.
Result<ImageInfo> rawInfoFromFile(const std::string& path) {
    if (!codec::rawFilesReadInPlace()) {
        auto content = readWholeFile(path);
        if (!content.ok()) return Result<ImageInfo>::failure(content.error());
        return infoFromBytes(bytesOf(content.value()), path, false);
    }
    auto opened = openForReading(path);
    if (!opened) return Result<ImageInfo>::failure(opened.error());
    const OpenFile file{*opened};
    auto header = codec::readRawHeaderFromFile(file.fd, path);
    if (!header.ok()) return Result<ImageInfo>::failure(header.error());
    ImageInfo info;
    info.format = ImageFormat::raw;
    info.storedWidth = header->size.width;
    info.storedHeight = header->size.height;
    info.metadata = rawMetadata(codec::readCameraRawMetadataFromFile(file.fd, path), header.value());
    return info;
}

/// A TIFF's or a WebP's size and metadata, read from the file in the parts
/// they take: a 600 MB scan costs a scan its directories, not its strips. A
/// WebP's size is in its first chunk (`head`); a TIFF's directory may lie
/// anywhere, often after the pixels.
Result<ImageInfo> infoFromFileInPlace(const std::string& path, ImageFormat format, std::span<const uint8_t> head) {
    auto opened = openForReading(path);
    if (!opened) return Result<ImageInfo>::failure(opened.error());
    const OpenFile file{*opened};
    auto size = format == ImageFormat::tiff ? codec::readTiffSizeFromFile(file.fd, path) : codec::readWebpSize(head, path);
    if (!size.ok()) return Result<ImageInfo>::failure(size.error());
    ImageInfo info;
    info.format = format;
    info.storedWidth = size->width;
    info.storedHeight = size->height;
    auto metadata = codec::readPhotoMetadataFromFile(file.fd, path);
    if (metadata.ok()) info.metadata = std::move(metadata).value();
    return info;
}

/// A HEIC's or AVIF's size and metadata, read by libheif from the file where
/// its boxes and items lie; its coded pixels are not read.
Result<ImageInfo> heifInfoFromFile(const std::string& path, ImageFormat format, std::span<const uint8_t> head) {
    auto opened = openForReading(path);
    if (!opened) return Result<ImageInfo>::failure(opened.error());
    const OpenFile file{*opened};
    auto header = codec::readHeifHeaderFromFile(file.fd, head, path);
    if (!header.ok()) return Result<ImageInfo>::failure(header.error());
    ImageInfo info;
    info.format = format;
    info.storedWidth = header->size.width;
    info.storedHeight = header->size.height;
    auto metadata = codec::photoMetadataFromExif(header->exif, path);
    if (metadata.ok()) {
        info.metadata = std::move(metadata).value();
        info.metadata.orientation = Orientation::up;  // see HeifCodec.h
        info.metadata.xmp = std::move(header.value().xmp);
    }
    return info;
}

/// A raw file read from the file itself, never whole into memory: its
/// embedded preview when that serves, else its raw data developed. Nothing
/// for other files.
std::optional<Result<DecodedImage>> rawFromFile(const std::string& path, const DecodeOptions& options) {
    using Decoded = Result<DecodedImage>;
    if (!codec::rawFilesReadInPlace()) return std::nullopt;
    // The directories a TIFF-based raw is known by usually lie near its start.
    constexpr size_t sniffBytes = 64 * 1024;
    auto head = readFileHead(path, sniffBytes);
    if (!head.ok() || !codec::isCameraRawFile(bytesOf(head.value()), path)) return std::nullopt;
    auto opened = openForReading(path);
    if (!opened) return Decoded::failure(opened.error());
    const OpenFile file{*opened};
    DecodedImage image;
    image.format = ImageFormat::raw;
    std::optional<codec::RawHeader> header;
    if (options.rawPreviewMinSide > 0)
        if (auto preview = codec::decodeRawPreviewFromFile(file.fd, path, options.maxPixels, options.rawPreviewMinSide)) {
            header = preview->header;
            image.bitmap = std::make_shared<const Bitmap>(std::move(preview->pixels));
            image.embeddedPreview = true;
        }
    if (!image.bitmap) {
        auto read = codec::readRawHeaderFromFile(file.fd, path, options.maxPixels);
        if (!read.ok()) return Decoded::failure(read.error());
        header = read.value();
        auto pixels = codec::decodeRawFromFile(file.fd, path, options.maxPixels, options.scaleDenominator);
        if (!pixels.ok()) return Decoded::failure(pixels.error());
        image.bitmap = std::make_shared<const Bitmap>(std::move(pixels).value());
    }
    image.storedWidth = header->size.width;
    image.storedHeight = header->size.height;
    image.metadata = rawMetadata(codec::readCameraRawMetadataFromFile(file.fd, path), *header);
    return image;
}

/// A TIFF read from the file in the parts its first page takes, never whole
/// into memory: a grid's thumbnail of a 600 MB scan holds the reduced picture
/// and a strip. Nothing for other files.
std::optional<Result<DecodedImage>> tiffFromFile(const std::string& path, const DecodeOptions& options) {
    using Decoded = Result<DecodedImage>;
    auto head = readFileHead(path, 16);
    if (!head.ok() || sniffFormat(bytesOf(head.value())) != ImageFormat::tiff) return std::nullopt;
    // A TIFF-based raw file is LibRaw's.
    if (codec::isCameraRawFile(bytesOf(head.value()), path)) return std::nullopt;
    auto opened = openForReading(path);
    if (!opened) return Decoded::failure(opened.error());
    const OpenFile file{*opened};
    DecodedImage image;
    image.format = ImageFormat::tiff;
    codec::StoredSize stored;
    auto pixels = codec::decodeTiffFromFile(file.fd, path, options.maxPixels, options.scaleDenominator, &stored);
    if (!pixels.ok()) return Decoded::failure(pixels.error());
    image.bitmap = std::make_shared<const Bitmap>(std::move(pixels).value());
    image.storedWidth = stored.width;
    image.storedHeight = stored.height;
    auto metadata = codec::readPhotoMetadataFromFile(file.fd, path);
    if (metadata.ok()) image.metadata = std::move(metadata).value();
    return image;
}

/// The codestream's orientation wins over the EXIF's (see JxlCodec.h).
Result<PhotoMetadata> jxlMetadata(std::span<const uint8_t> bytes, const std::string& name) {
    auto boxes = codec::readJxlMetadata(bytes, name);
    if (!boxes.ok()) return Result<PhotoMetadata>::failure(boxes.error());
    auto metadata = codec::photoMetadataFromExif(boxes->exif, name);
    if (!metadata.ok()) return metadata;
    metadata.value().orientation = boxes->orientation;
    metadata.value().xmp = std::move(boxes.value().xmp);
    return metadata;
}

Result<PhotoMetadata> readMetadata(ImageFormat format, std::span<const uint8_t> bytes, const std::string& name) {
    if (format == ImageFormat::raw) return readRawMetadata(bytes, name);
    if (format == ImageFormat::jxl) return jxlMetadata(bytes, name);
    if (format != ImageFormat::heic && format != ImageFormat::avif) return codec::readPhotoMetadata(bytes, name);
    auto block = codec::readHeifExif(bytes, name);
    if (!block.ok()) return Result<PhotoMetadata>::failure(block.error());
    auto metadata = codec::photoMetadataFromExif(block.value(), name);
    if (!metadata.ok()) return metadata;
    metadata.value().orientation = Orientation::up;  // see HeifCodec.h
    auto xmp = codec::readHeifXmp(bytes, name);
    if (xmp.ok()) metadata.value().xmp = std::move(xmp).value();
    return metadata;
}

/// Metadata that cannot be parsed does not cost the user the photo: the pixels
/// decoded, so the photo opens upright-as-stored with no capture time.
PhotoMetadata metadataOrDefault(ImageFormat format, std::span<const uint8_t> bytes, const std::string& name) {
    auto metadata = readMetadata(format, bytes, name);
    return metadata.ok() ? std::move(metadata).value() : PhotoMetadata{};
}

/// The first `count` bytes of a file (fewer if it is shorter).
Result<std::string> readFileHead(const std::string& path, size_t count) {
    auto opened = openForReading(path);
    if (!opened) return Result<std::string>::failure(opened.error());
    const int fd = *opened;
    std::string head(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::read(fd, head.data() + filled, count - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Result<std::string>::failure(path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        filled += size_t(n);
    }
    ::close(fd);
    head.resize(filled);
    return head;
}

/// `metadataMustParse` tells a partial read, whose metadata may be cut short and
/// is then read again from the whole file, from the last word on it.
Result<ImageInfo> infoFromBytes(std::span<const uint8_t> bytes, const std::string& name, bool metadataMustParse) {
    ImageInfo info;
    info.format = sniffFormat(bytes);
    auto size = readStoredSize(info.format, bytes, name);
    if (!size.ok()) return Result<ImageInfo>::failure(size.error());
    info.storedWidth = size->width;
    info.storedHeight = size->height;
    if (metadataMustParse) {
        auto metadata = readMetadata(info.format, bytes, name);
        if (!metadata.ok()) return Result<ImageInfo>::failure(metadata.error());
        info.metadata = std::move(metadata).value();
    } else {
        info.metadata = metadataOrDefault(info.format, bytes, name);
    }
    return info;
}

}  // namespace

Result<DecodedImage> decodeImageData(std::span<const uint8_t> bytes, const std::string& name, const DecodeOptions& options) {
    using Decoded = Result<DecodedImage>;
    const int n = options.scaleDenominator;
    if (n != 1 && n != 2 && n != 4 && n != 8)
        return Decoded::failure(name + ": scale 1/" + std::to_string(n) + " is not 1, 1/2, 1/4 or 1/8");

    DecodedImage image;
    image.format = sniffFormat(bytes);
    Result<Bitmap> pixels = Result<Bitmap>::failure(notAnImage(name, bytes));
    switch (image.format) {
        case ImageFormat::jpeg: {
            auto size = codec::readJpegSize(bytes, name);
            if (!size.ok()) return Decoded::failure(size.error());
            image.storedWidth = size->width;
            image.storedHeight = size->height;
            pixels = codec::decodeJpeg(bytes, name, options.maxPixels, n);
            break;
        }
        case ImageFormat::png: pixels = codec::decodePng(bytes, name, options.maxPixels); break;
        case ImageFormat::heic:
        case ImageFormat::avif: pixels = codec::decodeHeif(bytes, name, options.maxPixels); break;
        case ImageFormat::webp: {
            auto size = codec::readWebpSize(bytes, name);
            if (!size.ok()) return Decoded::failure(size.error());
            image.storedWidth = size->width;
            image.storedHeight = size->height;
            pixels = codec::decodeWebp(bytes, name, options.maxPixels, n);
            break;
        }
        case ImageFormat::jxl: pixels = codec::decodeJxl(bytes, name, options.maxPixels); break;
        case ImageFormat::tiff: {
            codec::StoredSize stored;
            pixels = codec::decodeTiff(bytes, name, options.maxPixels, n, &stored);
            image.storedWidth = stored.width;
            image.storedHeight = stored.height;
            break;
        }
        case ImageFormat::raw: {
            auto header = codec::readRawHeader(bytes, name, options.maxPixels);
            if (!header.ok()) return Decoded::failure(header.error());
            image.storedWidth = header->size.width;
            image.storedHeight = header->size.height;
            std::optional<Bitmap> preview;
            if (options.rawPreviewMinSide > 0)
                preview = codec::decodeRawPreview(bytes, name, options.maxPixels, options.rawPreviewMinSide);
            image.embeddedPreview = preview.has_value();
            pixels = preview ? std::move(*preview) : codec::decodeRaw(bytes, name, options.maxPixels, n);
            break;
        }
        case ImageFormat::unknown: break;
    }
    if (!pixels.ok()) return Decoded::failure(pixels.error());

    // JPEG, WebP, TIFF and camera raw files scale while decoding; the others are reduced here.
    if (image.format != ImageFormat::jpeg && image.format != ImageFormat::webp && image.format != ImageFormat::raw &&
        image.format != ImageFormat::tiff) {
        image.storedWidth = pixels->width();
        image.storedHeight = pixels->height();
        if (n > 1) pixels = codec::boxReduce(pixels.value(), n);
    }
    image.bitmap = std::make_shared<const Bitmap>(std::move(pixels).value());
    image.metadata = metadataOrDefault(image.format, bytes, name);
    return image;
}

Result<DecodedImage> decodeImageFile(const std::string& path, const DecodeOptions& options) {
    const int n = options.scaleDenominator;
    if (n == 1 || n == 2 || n == 4 || n == 8) {
        if (auto raw = rawFromFile(path, options)) return std::move(*raw);
        if (auto tiff = tiffFromFile(path, options)) return std::move(*tiff);
    }
    auto content = readWholeFile(path);
    if (!content.ok()) return Result<DecodedImage>::failure(content.error());
    return decodeImageData(bytesOf(content.value()), path, options);
}

Result<ImageInfo> readImageInfoData(std::span<const uint8_t> bytes, const std::string& nameForErrors) {
    return infoFromBytes(bytes, nameForErrors, false);
}

Result<ImageInfo> readImageInfo(const std::string& path) {
    // A JPEG keeps its header and EXIF at the front, so a few hundred KB
    // usually answer; TIFF, WebP and raw files are read in the parts their
    // header and metadata take; anything else, or a JPEG whose metadata runs
    // past that, is read whole.
    constexpr size_t headBytes = 256 * 1024;
    auto head = readFileHead(path, headBytes);
    if (!head.ok()) return Result<ImageInfo>::failure(head.error());
    if (head->size() < headBytes) return infoFromBytes(bytesOf(head.value()), path, false);
    // What the first bytes do not call a photo is not read further: a video
    // or an archive beside the photos costs one short read.
    const ImageFormat format = sniffFormat(bytesOf(head.value()));
    if (codec::isCameraRawFile(bytesOf(head.value()), path)) return rawInfoFromFile(path);
    if (format == ImageFormat::unknown) return Result<ImageInfo>::failure(notAnImage(path, bytesOf(head.value())));
    if (format == ImageFormat::jpeg) {
        auto info = infoFromBytes(bytesOf(head.value()), path, true);
        if (info.ok()) return info;
    }
    if (format == ImageFormat::tiff || format == ImageFormat::webp)
        return infoFromFileInPlace(path, format, bytesOf(head.value()));
    if (format == ImageFormat::heic || format == ImageFormat::avif) return heifInfoFromFile(path, format, bytesOf(head.value()));
    auto content = readWholeFile(path);
    if (!content.ok()) return Result<ImageInfo>::failure(content.error());
    return infoFromBytes(bytesOf(content.value()), path, false);
}

}  // namespace brimlux::imaging
