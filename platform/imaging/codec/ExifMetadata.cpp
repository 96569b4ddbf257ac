// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/ExifMetadata.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <set>

namespace brimlux::imaging::codec {
namespace {

// Exiv2 0.27 is not safe to enter from several threads at once: the XMP
// toolkit it embeds keeps process-wide state (set up by XmpParser::initialize
// and used whenever a file's XMP packet is parsed or written), and its log
// handler and tag registries are shared statics. This lock covers every call
// into Exiv2 made by this file: opening a buffer, reading, encoding and
// writing metadata, and destroying the Exiv2 objects. Pixel decoding never
// takes it.
std::mutex& exiv2Lock() {
    // Constructed on the first call, which the language makes safe between threads. The mutex is
    // not recursive, so a function holding it must not call another one that takes it; the helpers
    // used under it (captureTimeOf, orientationOf, describe, formatExifDateTime) take no lock.
    static std::mutex lock;
    return lock;
}

void initialiseExiv2Once() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged metadata is reported through our Result; Exiv2's own log
        // lines on stderr would only repeat it.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF();  // CR3 files
#endif
    });
}

// The caller must hold exiv2Lock. A tag that is present but blank or malformed does not end the
// search: with an all-zero DateTimeOriginal and a valid DateTime, the second one is returned.
std::optional<int64_t> captureTimeOf(const Exiv2::ExifData& exif) {
    for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTime"}) {
        const auto tag = exif.findKey(Exiv2::ExifKey(key));
        if (tag == exif.end()) continue;
        if (auto seconds = parseExifDateTime(tag->toString())) return seconds;
    }
    return std::nullopt;
}

Orientation orientationOf(const Exiv2::ExifData& exif) {
    const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // A tag can exist with no values in it; there is then no first value to convert, so it counts
    // as missing.
    if (tag == exif.end() || tag->count() == 0) return Orientation::up;
    return orientationFromExif(int(tag->toLong()));
}

/// Tags of a raw file's first directory that describe the photo; the others
/// lay out the raw data, its previews and colour calibration.
bool describesPhoto(const Exiv2::Exifdatum& tag) {
    const std::string group = tag.groupName();
    if (group == "Photo") return tag.tagName() != "MakerNote";
    if (group == "GPSInfo" || group == "Iop") return true;
    if (group != "Image") return false;
    static const std::set<std::string> kept = {"ImageDescription", "Make",        "Model",          "Orientation",
                                               "XResolution",      "YResolution", "ResolutionUnit", "Software",
                                               "DateTime",         "Artist",      "Copyright"};
    return kept.count(tag.tagName()) != 0;
}

/// Drops the tags of a TIFF-structured file's first directory that describe
/// how its own pixels are stored (size, samples, compression, strips, the
/// colour profile of the stored colours): carried into an export they would
/// describe another file wrongly. The camera's tags stay.
void dropStorageTags(Exiv2::ExifData& exif) {
    // NewSubfileType, SubfileType, ImageWidth, ImageLength, BitsPerSample,
    // Compression, PhotometricInterpretation, Thresholding, CellWidth,
    // CellLength, FillOrder, StripOffsets, SamplesPerPixel, RowsPerStrip,
    // StripByteCounts, Min/MaxSampleValue, PlanarConfiguration, T4/T6Options,
    // PageNumber, TransferFunction, Predictor, WhitePoint,
    // PrimaryChromaticities, ColorMap, Tile{Width,Length,Offsets,ByteCounts},
    // SubIFDs, InkSet, InkNames, NumberOfInks, ExtraSamples, SampleFormat,
    // S{Min,Max}SampleValue, JPEGTables, JPEGProc, YCbCrCoefficients,
    // YCbCrSubSampling, ReferenceBlackWhite, XMLPacket (the XMP, kept apart)
    // and InterColorProfile.
    static constexpr uint16_t storage[] = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a, 0x0111, 0x0115, 0x0116, 0x0117,
        0x0118, 0x0119, 0x011c, 0x0124, 0x0125, 0x0129, 0x012d, 0x013d, 0x013e, 0x013f, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145,
        0x014a, 0x014c, 0x014d, 0x014e, 0x0152, 0x0153, 0x0154, 0x0155, 0x015b, 0x0200, 0x0211, 0x0212, 0x0214, 0x02bc, 0x8773};
    for (auto at = exif.begin(); at != exif.end();) {
        const bool stored =
            at->groupName() == "Image" && std::find(std::begin(storage), std::end(storage), at->tag()) != std::end(storage);
        at = stored ? exif.erase(at) : std::next(at);
    }
}

std::string describe(const std::exception& error) {
    std::string text = error.what();
    return text.empty() ? "unknown error" : text;
}

}  // namespace

namespace {

/// `open` gives the Exiv2 image to read, called under the lock.
template <typename Open>
Result<PhotoMetadata> readMetadataWithExiv2(const Open& open, const std::string& name, bool photoTagsOnly) {
    using Metadata = Result<PhotoMetadata>;
    initialiseExiv2Once();
    std::lock_guard guard(exiv2Lock());
    try {
        auto image = open();
        if (!image.get()) return Metadata::failure(name + ": unreadable metadata");
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        if (photoTagsOnly)
            for (auto at = exif.begin(); at != exif.end();) at = describesPhoto(*at) ? std::next(at) : exif.erase(at);
        else
            dropStorageTags(exif);
        PhotoMetadata metadata;
        metadata.orientation = orientationOf(exif);
        metadata.captureTime = captureTimeOf(exif);
        if (!exif.empty()) {
            Exiv2::ByteOrder order = image->byteOrder();
            if (order == Exiv2::invalidByteOrder) order = Exiv2::littleEndian;
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, order, exif);
            metadata.exif.assign(blob.begin(), blob.end());
        }
        metadata.xmp = image->xmpPacket();
        return metadata;
    } catch (const std::exception& error) {
        return Metadata::failure(name + ": unreadable metadata (" + describe(error) + ")");
    } catch (...) {
        return Metadata::failure(name + ": unreadable metadata");
    }
}

}  // namespace

Result<PhotoMetadata> readPhotoMetadata(std::span<const uint8_t> bytes, const std::string& name) {
    return readMetadataWithExiv2([&] { return Exiv2::ImageFactory::open(bytes.data(), long(bytes.size())); }, name, false);
}

Result<PhotoMetadata> readCameraRawMetadata(std::span<const uint8_t> bytes, const std::string& name) {
    return readMetadataWithExiv2([&] { return Exiv2::ImageFactory::open(bytes.data(), long(bytes.size())); }, name, true);
}

namespace {

// Named by its descriptor: the file already checked, read in the parts Exiv2 needs.
std::string pathOfDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

Result<PhotoMetadata> readCameraRawMetadataFromFile(int fd, const std::string& name) {
    return readMetadataWithExiv2([&] { return Exiv2::ImageFactory::open(pathOfDescriptor(fd)); }, name, true);
}

Result<PhotoMetadata> readPhotoMetadataFromFile(int fd, const std::string& name) {
    return readMetadataWithExiv2([&] { return Exiv2::ImageFactory::open(pathOfDescriptor(fd)); }, name, false);
}

Result<PhotoMetadata> photoMetadataFromExif(std::span<const uint8_t> block, const std::string& name) {
    using Metadata = Result<PhotoMetadata>;
    PhotoMetadata metadata;
    // No block is a success with default metadata, not an error, and needs neither Exiv2 nor the
    // lock.
    if (block.empty()) return metadata;
    initialiseExiv2Once();
    std::lock_guard guard(exiv2Lock());
    try {
        Exiv2::ExifData exif;
        if (Exiv2::ExifParser::decode(exif, block.data(), uint32_t(block.size())) == Exiv2::invalidByteOrder)
            return Metadata::failure(name + ": unreadable EXIF (no TIFF header)");
        metadata.orientation = orientationOf(exif);
        metadata.captureTime = captureTimeOf(exif);
        // The block is stored byte for byte, whereas readPhotoMetadata encodes it anew from the
        // parsed tags.
        metadata.exif.assign(block.begin(), block.end());
        return metadata;
    } catch (const std::exception& error) {
        return Metadata::failure(name + ": unreadable EXIF (" + describe(error) + ")");
    } catch (...) {
        return Metadata::failure(name + ": unreadable EXIF");
    }
}

Result<std::vector<uint8_t>> embedMetadata(std::span<const uint8_t> encoded, const PhotoMetadata& metadata,
                                           Orientation orientation, int width, int height) {
    using Bytes = Result<std::vector<uint8_t>>;
    initialiseExiv2Once();
    std::lock_guard guard(exiv2Lock());
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (!metadata.exif.empty()) {
            const Exiv2::ByteOrder found = Exiv2::ExifParser::decode(exif, metadata.exif.data(), uint32_t(metadata.exif.size()));
            if (found != Exiv2::invalidByteOrder) order = found;
        }
        Exiv2::ExifThumb(exif).erase();
        exif["Exif.Image.Orientation"] = uint16_t(static_cast<int>(orientation));
        exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
        if (metadata.captureTime && !captureTimeOf(exif))
            exif["Exif.Photo.DateTimeOriginal"] = formatExifDateTime(*metadata.captureTime);

        auto image = Exiv2::ImageFactory::open(encoded.data(), long(encoded.size()));
        if (!image.get()) return Bytes::failure("metadata: cannot reopen the encoded image to add EXIF");
        image->setByteOrder(order);
        image->setExifData(exif);
        if (Exiv2::XmpData xmp; !metadata.xmp.empty() && Exiv2::XmpParser::decode(xmp, metadata.xmp) == 0) {
            for (const char* stale : {"Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength", "Xmp.exif.PixelXDimension",
                                      "Xmp.exif.PixelYDimension", "Xmp.xmp.Thumbnails"}) {
                // A thumbnail is a structure: its fields are keys of their own.
                for (auto at = xmp.begin(); at != xmp.end();) at = at->key().rfind(stale, 0) == 0 ? xmp.erase(at) : std::next(at);
            }
            if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
                xmp["Xmp.tiff.Orientation"] = std::to_string(static_cast<int>(orientation));
            image->setXmpData(xmp);
        }
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return Bytes::failure("metadata: cannot read back the image with EXIF");
        std::vector<uint8_t> out(io.size());
        const long got = io.read(out.data(), long(out.size()));
        io.close();
        if (got != long(out.size())) return Bytes::failure("metadata: short read of the image with EXIF");
        return out;
    } catch (const std::exception& error) {
        return Bytes::failure("metadata: cannot write EXIF (" + describe(error) + ")");
    } catch (...) {
        return Bytes::failure("metadata: cannot write EXIF");
    }
}

std::string xmpModifiedAt(const std::string& packet, int64_t secondsSinceEpoch) {
    initialiseExiv2Once();
    std::lock_guard guard(exiv2Lock());
    try {
        Exiv2::XmpData xmp;
        if (packet.empty() || Exiv2::XmpParser::decode(xmp, packet) != 0) return {};
        // "YYYY:MM:DD HH:MM:SS" to the ISO form XMP dates take.
        std::string iso = formatExifDateTime(secondsSinceEpoch);
        // Turns "2024:05:06 07:08:09" into "2024-05-06T07:08:09+00:00". The fixed positions rely
        // on a year of four characters, and the zero offset is right because formatExifDateTime
        // writes UTC.
        iso[4] = iso[7] = '-';
        iso[10] = 'T';
        iso += "+00:00";
        // The dates of the capture stay; the ones of this edit are now.
        for (const char* key : {"Xmp.xmp.ModifyDate", "Xmp.xmp.MetadataDate"}) xmp[key] = iso;
        std::string out;
        if (Exiv2::XmpParser::encode(out, xmp) != 0) return {};
        return out;
    } catch (...) {
        return {};
    }
}

std::optional<int64_t> parseExifDateTime(std::string_view text) {
    // Cameras pad with spaces or NULs, and write all-blank or zero dates when
    // the clock was never set.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    // Blank text has been trimmed to nothing by now and stops here.
    if (text.size() != 19) return std::nullopt;
    // 'd' stands for a digit; every other character must match exactly.
    static constexpr char layout[] = "dddd:dd:dd dd:dd:dd";
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (layout[i] == 'd' ? !digit : text[i] != layout[i]) return std::nullopt;
    }
    // from_chars needs no error check, since the layout loop has already proved these characters
    // to be digits.
    const auto number = [&](size_t at, size_t length) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + length, value);
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{unsigned(number(5, 2))}, day{unsigned(number(8, 2))}};
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // An all-zero date fits the layout but fails here on month 0, as does 30 February. Second 60
    // is let through for leap seconds: 23:59:60 becomes midnight of the next day.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // The sum is counted in whole seconds: "1970:01:02 00:00:01" gives 86400 + 1 = 86401.
    const auto wallClock = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    return wallClock.time_since_epoch().count();
}

std::string formatExifDateTime(int64_t secondsSinceEpoch) {
    using namespace std::chrono;
    const sys_seconds time{seconds{secondsSinceEpoch}};
    // floor, not a cast that truncates towards zero, keeps times before 1970 right: -1 falls on
    // day -1 with 86399 seconds left, giving "1969:12:31 23:59:59".
    const auto dayStart = floor<days>(time);
    const year_month_day date{dayStart};
    const hh_mm_ss clock{time - dayStart};
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02u:%02u %02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

}  // namespace brimlux::imaging::codec
