// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/TiffCodec.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <tbb/task_arena.h>
#include <vector>

#include "platform/dispatch/Parallel.h"
#include "platform/imaging/Render16.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

// ---- reading from memory

struct MemoryFile {
    std::span<const uint8_t> bytes;
    uint64_t position = 0;
    std::string firstError;                  // libtiff's first complaint, for our message
    std::vector<uint8_t>* output = nullptr;  // when writing: what is written, read back from there
    int fd = -1;                             // when reading a file in place: it, and its size
    uint64_t fileSize = 0;
};

std::span<const uint8_t> contentOf(const MemoryFile& file) {
    return file.output ? std::span<const uint8_t>(*file.output) : file.bytes;
}

tmsize_t readBytes(thandle_t handle, void* out, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->fd >= 0) {
        if (count <= 0) return 0;
        const int64_t n = readAt(file->fd, file->position, out, size_t(count));
        if (n > 0) file->position += uint64_t(n);
        return tmsize_t(n);
    }
    const std::span<const uint8_t> bytes = contentOf(*file);
    if (count <= 0 || file->position >= bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(uint64_t(count), bytes.size() - file->position);
    std::memcpy(out, bytes.data() + file->position, n);
    file->position += n;
    return tmsize_t(n);
}

tmsize_t writeBytes(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->output || count < 0) return -1;
    // A C++ exception must not travel through libtiff's C frames.
    try {
        if (file->position + uint64_t(count) > file->output->size()) file->output->resize(size_t(file->position) + size_t(count));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file->output->data() + file->position, data, size_t(count));
    file->position += uint64_t(count);
    return count;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = file->position;
    if (whence == SEEK_END) base = file->fd >= 0 ? file->fileSize : contentOf(*file).size();
    // Offsets past the end are allowed, as for a file; reads there get nothing.
    if (offset > UINT64_MAX - base) return toff_t(-1);
    file->position = base + offset;
    return file->position;
}

int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) {
    const auto* file = static_cast<const MemoryFile*>(handle);
    return file->fd >= 0 ? file->fileSize : contentOf(*file).size();
}

// libtiff reads strips straight from the bytes when it may map them.
int mapBytes(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->output || file->fd >= 0) return 0;
    *base = const_cast<uint8_t*>(file->bytes.data());
    *size = file->bytes.size();
    return 1;
}
void unmapNothing(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* file = static_cast<MemoryFile*>(user);
    if (file->firstError.empty()) {
        char text[300];
        std::vsnprintf(text, sizeof text, format, arguments);
        file->firstError = text;
    }
    return 1;
}

// Warnings are about tags a viewer does not need; the pixels are still right.
int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Decoder state libtiff allocates (tables, strip arrays) is held to this; the
// pixels themselves go into our own bitmap.
constexpr tmsize_t maxLibraryAllocation = tmsize_t(256) << 20;

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using Tiff = std::unique_ptr<TIFF, TiffClose>;

std::string damaged(const std::string& name, const MemoryFile& file, const char* fallback) {
    return name + ": damaged TIFF (" + (file.firstError.empty() ? std::string(fallback) : file.firstError) + ")";
}

/// The first directory of the file in `file`, which must outlive it.
Result<Tiff> openTiff(MemoryFile& file, const std::string& name) {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return Result<Tiff>::failure(name + ": cannot start the TIFF decoder");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), maxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &file);
    Tiff tiff(TIFFClientOpenExt(name.c_str(), "r", &file, readBytes, writeBytes, seekTo, closeNothing, sizeOf, mapBytes,
                                unmapNothing, options.get()));
    if (!tiff) return Result<Tiff>::failure(damaged(name, file, "unreadable header"));
    return tiff;
}

struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE, sampleFormat = SAMPLEFORMAT_UINT;
    int alphaSample = -1;          // index of the alpha sample, if any
    bool associatedAlpha = false;  // colour already multiplied by it
};

Layout layoutOf(TIFF* tiff) {
    Layout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alphaSample = int(l.samples) - int(extraCount);
        l.associatedAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return l;
}

/// The most decoded bytes one byte of a strip can give under `compression`:
/// deflate codes a run of 258 bytes in two bits; LZW's longest string, grown a
/// byte a code, stays under 4096 bytes for a 12-bit code, and far less on
/// average; PackBits repeats a byte at most 128 times. The others (fax, JPEG,
/// newer coders) get a ceiling no real photo or scan comes near.
uint64_t bestRatio(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return 1032;
        case COMPRESSION_LZW: return 2731;
        default: return 1u << 16;
    }
}

/// Every strip or tile lies inside the file and holds at least what the
/// compression's best ratio needs for its pixels.
Status checkStriles(TIFF* tiff, const Layout& l, size_t fileSize, const std::string& name) {
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (count == 0) return Status::failure(name + ": damaged TIFF (no strips or tiles)");
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int failed = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &failed);
        const uint64_t length = failed ? 0 : TIFFGetStrileByteCountWithErr(tiff, i, &failed);
        const char* what = tiled ? "tile " : "strip ";
        if (failed) return Status::failure(name + ": damaged TIFF (" + what + std::to_string(i) + " has no place in the file)");
        if (offset > fileSize || length > fileSize - offset)
            return Status::failure(name + ": damaged TIFF (" + what + std::to_string(i) + " of " + std::to_string(length) +
                                   " bytes at " + std::to_string(offset) + " lies past the end of the file of " +
                                   std::to_string(fileSize) + " bytes)");
        stored += length;
    }
    // Planes stored apart each hold one sample.
    const uint64_t samplesPerStrile = l.planar == PLANARCONFIG_SEPARATE ? 1 : l.samples;
    const uint64_t planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    const uint64_t raw = planes * uint64_t(l.height) * ((uint64_t(l.width) * samplesPerStrile * l.bits + 7) / 8);
    // Strips may overlap, so what they hold is no more than the file itself.
    const uint64_t held = std::min<uint64_t>(stored, fileSize);
    if (raw > (held + uint64_t(count)) * bestRatio(l.compression))
        return Status::failure(name + ": damaged TIFF (" + std::to_string(held) + " bytes of pixel data cannot hold " +
                               std::to_string(l.width) + " x " + std::to_string(l.height) + " pixels)");
    return {};
}

std::vector<uint8_t> iccProfileOf(TIFF* tiff) {
    uint32_t size = 0;
    void* data = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

/// 8 or 16-bit unsigned samples, interleaved, of grey, RGB or CMYK: read
/// directly. Everything else goes through libtiff's own RGBA conversion.
bool readsDirectly(const Layout& l) {
    if ((l.bits != 8 && l.bits != 16) || l.planar != PLANARCONFIG_CONTIG || l.sampleFormat != SAMPLEFORMAT_UINT) return false;
    switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE: return l.samples >= 1;
        case PHOTOMETRIC_RGB: return l.samples >= 3;
        case PHOTOMETRIC_SEPARATED: return l.samples >= 4;
        default: return false;
    }
}

uint8_t toByte(const uint8_t* samples, size_t index, bool sixteen) {
    if (!sixteen) return samples[index];
    uint16_t v;
    std::memcpy(&v, samples + index * 2, 2);  // libtiff gives native byte order
    return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

/// One row of samples to straight RGBA (CMYK: to inks, turned by the caller).
void rowToRgba(const uint8_t* samples, uint8_t* out, const Layout& l) {
    // Scanners' and editors' usual kinds, without a test a pixel.
    if (l.bits == 8 && l.alphaSample < 0 && l.photometric == PHOTOMETRIC_RGB) {
        for (uint32_t x = 0; x < l.width; ++x, out += 4, samples += l.samples)
            out[0] = samples[0], out[1] = samples[1], out[2] = samples[2], out[3] = 255;
        return;
    }
    if (l.bits == 8 && l.alphaSample < 0 && l.photometric == PHOTOMETRIC_MINISBLACK) {
        for (uint32_t x = 0; x < l.width; ++x, out += 4, samples += l.samples)
            out[0] = out[1] = out[2] = samples[0], out[3] = 255;
        return;
    }
    if (l.bits == 16 && l.alphaSample < 0 && l.photometric == PHOTOMETRIC_RGB) {
        for (uint32_t x = 0; x < l.width; ++x, out += 4, samples += size_t(l.samples) * 2) {
            uint16_t v[3];
            std::memcpy(v, samples, sizeof v);
            for (int c = 0; c < 3; ++c) out[c] = uint8_t((uint32_t(v[c]) * 255 + 32767) / 65535);
            out[3] = 255;
        }
        return;
    }
    const bool sixteen = l.bits == 16;
    const size_t n = l.samples;
    for (uint32_t x = 0; x < l.width; ++x, out += 4) {
        const size_t at = size_t(x) * n;
        uint8_t alpha = l.alphaSample >= 0 ? toByte(samples, at + size_t(l.alphaSample), sixteen) : 255;
        if (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) {
            uint8_t grey = toByte(samples, at, sixteen);
            if (l.photometric == PHOTOMETRIC_MINISWHITE) grey = uint8_t(255 - grey);
            out[0] = out[1] = out[2] = grey;
        } else {
            const int colours = l.photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
            for (int c = 0; c < colours; ++c) out[c] = toByte(samples, at + size_t(c), sixteen);
            if (colours == 4) alpha = out[3];  // inks carry no alpha here: the fourth is black
        }
        if (l.photometric == PHOTOMETRIC_SEPARATED) continue;
        if (l.associatedAlpha && alpha < 255)
            for (int c = 0; c < 3; ++c) out[c] = alpha ? uint8_t(std::min(255u, (out[c] * 255u + alpha / 2) / alpha)) : 0;
        out[3] = alpha;
    }
}

/// How bands of rows (a strip, or a row of tiles) are laid out on the page.
struct Bands {
    bool tiled = false;
    uint32_t rows = 0;  // rows a band, the last may be shorter
    uint32_t tileWidth = 0;
    uint32_t count = 0;
};

Bands bandsOf(TIFF* tiff, const Layout& l) {
    Bands b;
    b.tiled = TIFFIsTiled(tiff);
    if (b.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &b.tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &b.rows);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &b.rows);
        b.rows = std::min(b.rows, l.height);
    }
    if (b.rows > 0) b.count = (l.height + b.rows - 1) / b.rows;
    return b;
}

/// Where decoded rows go: into the page's bitmap, or one at a time, top
/// first and on one thread, through a row of their own to `done`.
struct RowTarget {
    Bitmap* page = nullptr;
    uint8_t* scratch = nullptr;
    std::function<void(uint8_t* row)> done;

    uint8_t* row(uint32_t y) const { return page ? page->row(int(y)) : scratch; }
    void finish(uint8_t* row) const {
        if (done) done(row);
    }
};

/// Reads bands [first, last) of `tiff` into the target's rows, converted as
/// they come. Returns false on the first band that cannot be read.
bool readBands(TIFF* tiff, const Layout& l, const Bands& bands, uint32_t first, uint32_t last, const RowTarget& target,
               const CmykToSrgb* inks) {
    const size_t rowBytes = (size_t(l.width) * l.samples * l.bits + 7) / 8;
    const size_t bytesPerPixel = size_t(l.samples) * l.bits / 8;
    std::vector<uint8_t> cmykRow(inks ? size_t(l.width) * 4 : 0);
    std::vector<uint8_t> band(rowBytes * bands.rows);
    std::vector<uint8_t> tile(bands.tiled ? size_t(std::max<tmsize_t>(TIFFTileSize(tiff), 0)) : 0);
    const size_t tileRowBytes = size_t(bands.tileWidth) * bytesPerPixel;
    for (uint32_t b = first; b < last; ++b) {
        const uint32_t top = b * bands.rows, rows = std::min(bands.rows, l.height - top);
        if (!bands.tiled) {
            const tmsize_t wanted = tmsize_t(rows * rowBytes);
            if (TIFFReadEncodedStrip(tiff, b, band.data(), wanted) < wanted) return false;
        } else {
            for (uint32_t left = 0; left < l.width; left += bands.tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) return false;
                const size_t columns = std::min(bands.tileWidth, l.width - left);
                for (uint32_t y = 0; y < rows; ++y)
                    std::memcpy(band.data() + y * rowBytes + left * bytesPerPixel, tile.data() + y * tileRowBytes,
                                columns * bytesPerPixel);
            }
        }
        for (uint32_t y = 0; y < rows; ++y) {
            const uint8_t* samples = band.data() + y * rowBytes;
            uint8_t* out = target.row(top + y);
            if (inks) {
                rowToRgba(samples, cmykRow.data(), l);
                inks->convertRow(cmykRow.data(), out, int(l.width));
            } else {
                rowToRgba(samples, out, l);
            }
            target.finish(out);
        }
    }
    return true;
}

// A band's buffer is held to this; a file of fewer, larger strips (one for
// the whole page, as some scanners write) is read a row at a time instead.
constexpr size_t maxBandBytes = size_t(16) << 20;

/// The page read into the bitmap. Bands are decoded side by side, each run of
/// them through a handle of its own over the same bytes (libtiff's handles
/// are not to be shared; reading the directory again costs microseconds).
/// Returns false with the error noted in `file` on failure.
bool readDirectly(TIFF* tiff, MemoryFile& file, const std::string& name, const Layout& l, const RowTarget& target,
                  const CmykToSrgb* inks) {
    const Bands bands = bandsOf(tiff, l);
    const size_t rowBytes = (size_t(l.width) * l.samples * l.bits + 7) / 8;
    if (bands.count == 0) return false;
    if (bands.tiled) {
        const size_t tileRowBytes = (size_t(bands.tileWidth) * l.samples * l.bits + 7) / 8;
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        // Tiles come in multiples of 16 pixels; one far larger than the page
        // only makes a buffer of what the file claims.
        if (bands.tileWidth == 0 || tileBytes <= 0 || size_t(tileBytes) < tileRowBytes * bands.rows ||
            bands.tileWidth > (l.width + 15) / 16 * 16 || bands.rows > (l.height + 15) / 16 * 16)
            return false;
    } else if (bands.count == 1 || rowBytes * bands.rows > maxBandBytes) {
        std::vector<uint8_t> row(std::max<tmsize_t>(TIFFScanlineSize(tiff), tmsize_t(rowBytes)));
        std::vector<uint8_t> cmykRow(inks ? size_t(l.width) * 4 : 0);
        for (uint32_t y = 0; y < l.height; ++y) {
            if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) return false;
            uint8_t* out = target.row(y);
            if (inks) {
                rowToRgba(row.data(), cmykRow.data(), l);
                inks->convertRow(cmykRow.data(), out, int(l.width));
            } else {
                rowToRgba(row.data(), out, l);
            }
            target.finish(out);
        }
        return true;
    }
    // Rows handed on one at a time come in order, from one handle.
    const uint32_t runs =
        target.page ? uint32_t(std::min<size_t>(bands.count, size_t(tbb::this_task_arena::max_concurrency()) * 4)) : 1;
    if (runs <= 1) return readBands(tiff, l, bands, 0, bands.count, target, inks);
    std::mutex lock;  // guards firstError below
    std::string firstError;
    std::atomic<bool> failed{false};
    const bool jpegAsRgb = l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_RGB;
    dispatch::parallelFor(int(runs), [&](int index) {
        const uint32_t run = uint32_t(index);
        if (failed) return;
        const uint32_t first = uint32_t(uint64_t(bands.count) * run / runs),
                       last = uint32_t(uint64_t(bands.count) * (run + 1) / runs);
        MemoryFile own{file.bytes, 0, {}};
        own.fd = file.fd;
        own.fileSize = file.fileSize;
        auto handle = run == 0 ? Result<Tiff>::failure("") : openTiff(own, name);
        TIFF* t = run == 0 ? tiff : handle.ok() ? handle->get() : nullptr;
        if (t && jpegAsRgb && t != tiff) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        if (t && readBands(t, l, bands, first, last, target, inks)) return;
        failed = true;
        std::lock_guard guard(lock);
        const std::string& why = run == 0 ? file.firstError : own.firstError;
        if (firstError.empty()) firstError = why.empty() ? "unreadable pixels" : why;
    });
    if (failed && file.firstError.empty()) file.firstError = firstError;
    return !failed;
}

}  // namespace

namespace {

Result<StoredSize> sizeOfFirstPage(MemoryFile& file, const std::string& name) {
    auto tiff = openTiff(file, name);
    if (!tiff.ok()) return Result<StoredSize>::failure(tiff.error());
    const Layout l = layoutOf(tiff->get());
    if (l.width == 0 || l.height == 0 || l.width > 0x7fffffff || l.height > 0x7fffffff)
        return Result<StoredSize>::failure(name + ": invalid size in TIFF: " + std::to_string(l.width) + " x " +
                                           std::to_string(l.height) + " pixels");
    return StoredSize{int(l.width), int(l.height)};
}

}  // namespace

Result<StoredSize> readTiffSize(std::span<const uint8_t> bytes, const std::string& name) {
    MemoryFile file{bytes, 0, {}};
    return sizeOfFirstPage(file, name);
}

Result<StoredSize> readTiffSizeFromFile(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Result<StoredSize>::failure(name + ": " + std::strerror(errno));
    MemoryFile file{{}, 0, {}};
    file.fd = fd;
    file.fileSize = uint64_t(st.st_size);
    return sizeOfFirstPage(file, name);
}

namespace {

/// The first page of the file in `file`, at 1/n size (see decodeTiff).
Result<Bitmap> decodePage(MemoryFile& file, uint64_t fileSize, const std::string& name, uint64_t maxPixels, int n,
                          StoredSize* stored) {
    auto opened = openTiff(file, name);
    if (!opened.ok()) return Result<Bitmap>::failure(opened.error());
    TIFF* tiff = opened->get();
    Layout l = layoutOf(tiff);
    if (Status size = checkImageSize(name, l.width, l.height, maxPixels); !size) return Result<Bitmap>::failure(size.error());
    if (l.bits == 0 || l.bits > 32 || l.samples == 0 || l.samples > 16)
        return Result<Bitmap>::failure(name + ": damaged TIFF (" + std::to_string(l.samples) + " samples of " +
                                       std::to_string(l.bits) + " bits)");
    if (Status data = checkStriles(tiff, l, fileSize, name); !data) return Result<Bitmap>::failure(data.error());
    if (stored) *stored = StoredSize{int(l.width), int(l.height)};

    // JPEG-coded YCbCr is best turned to RGB by the JPEG decoder itself.
    if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    const std::vector<uint8_t> profile = iccProfileOf(tiff);
    std::unique_ptr<CmykToSrgb> inks;
    if (readsDirectly(l) && l.photometric == PHOTOMETRIC_SEPARATED) {
        uint16_t inkSet = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
        if (inkSet != INKSET_CMYK) return Result<Bitmap>::failure(name + ": unsupported TIFF (inks other than CMYK)");
        inks = std::make_unique<CmykToSrgb>(profile);
    }
    if (readsDirectly(l) && n > 1) {
        // Reduced as the rows come, each finished (sRGB, premultiplied) as the
        // whole page would be: the page itself is never held.
        const RowsToSrgb colours(inks ? std::span<const uint8_t>() : std::span<const uint8_t>(profile));
        const bool straight = !inks && (l.alphaSample >= 0 || colours.converts());
        BoxReducer reducer(int(l.width), int(l.height), n);
        std::vector<uint8_t> row(size_t(l.width) * 4);
        RowTarget target{nullptr, row.data(), [&](uint8_t* rgba) {
                             colours.convertRow(rgba, int(l.width));
                             if (straight) premultiplyRow(rgba, int(l.width));
                             reducer.addRow(rgba);
                         }};
        if (!readDirectly(tiff, file, name, l, target, inks.get()))
            return Result<Bitmap>::failure(damaged(name, file, "unreadable pixels"));
        return reducer.take();
    }
    Bitmap bitmap(int(l.width), int(l.height));
    bool premultiplied = false;
    if (readsDirectly(l)) {
        if (!readDirectly(tiff, file, name, l, RowTarget{&bitmap, nullptr, {}}, inks.get()))
            return Result<Bitmap>::failure(damaged(name, file, "unreadable pixels"));
        if (inks) return n > 1 ? boxReduce(bitmap, n) : std::move(bitmap);  // opaque sRGB already
        premultiplied = l.alphaSample < 0;                                  // opaque: nothing to multiply
    } else {
        // The pixels are wanted as stored: the orientation is the caller's to apply.
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        char why[1024] = "";
        if (!TIFFRGBAImageOK(tiff, why)) return Result<Bitmap>::failure(name + ": unsupported TIFF (" + why + ")");
        // libtiff's ABGR words are R, G, B, A in memory on little-endian machines.
        static_assert(std::endian::native == std::endian::little);
        if (!TIFFReadRGBAImageOriented(tiff, l.width, l.height, reinterpret_cast<uint32_t*>(bitmap.data()), ORIENTATION_TOPLEFT,
                                       1))
            return Result<Bitmap>::failure(damaged(name, file, "unreadable pixels"));
        premultiplied = true;
    }
    if (!leavesColoursAsStored(profile)) {
        if (premultiplied)
            for (int y = 0; y < bitmap.height(); ++y) unpremultiplyRow(bitmap.row(y), bitmap.row(y), bitmap.width());
        convertToSrgb(bitmap, profile);
        premultiplied = false;
    }
    if (!premultiplied)
        for (int y = 0; y < bitmap.height(); ++y) premultiplyRow(bitmap.row(y), bitmap.width());
    return n > 1 ? boxReduce(bitmap, n) : std::move(bitmap);
}

}  // namespace

Result<Bitmap> decodeTiff(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator,
                          StoredSize* stored) {
    MemoryFile file{bytes, 0, {}};
    return decodePage(file, bytes.size(), name, maxPixels, scaleDenominator, stored);
}

Result<Bitmap> decodeTiffFromFile(int fd, const std::string& name, uint64_t maxPixels, int scaleDenominator, StoredSize* stored) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Result<Bitmap>::failure(name + ": " + std::strerror(errno));
    MemoryFile file{{}, 0, {}};
    file.fd = fd;
    file.fileSize = uint64_t(st.st_size);
    return decodePage(file, file.fileSize, name, maxPixels, scaleDenominator, stored);
}

}  // namespace brimlux::imaging::codec

namespace brimlux::imaging {

namespace {

/// Writes one page of `width` × `height` RGB (RGBA with unassociated alpha
/// unless `opaque`) samples of `bits` bits, deflated with the horizontal
/// predictor (lossless, read by every editor) and tagged as sRGB; `fill`
/// writes row y's samples into the row it is given.
Result<std::vector<uint8_t>> writeTiff(uint32_t width, uint32_t height, int bits, bool opaque, const std::string& xmp,
                                       const std::function<void(int y, void* row)>& fill) {
    using Bytes = Result<std::vector<uint8_t>>;
    if (width == 0 || height == 0) return Bytes::failure("cannot encode an empty bitmap as TIFF");
    std::vector<uint8_t> written;
    codec::MemoryFile output{{}, 0, {}, &written};
    const std::string& why = output.firstError;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return Bytes::failure("cannot start the TIFF encoder");
    TIFFOpenOptionsSetErrorHandlerExtR(options, codec::onError, &output);
    TIFFOpenOptionsSetWarningHandlerExtR(options, codec::onWarning, &output);
    const int samples = opaque ? 3 : 4;
    const size_t rowBytes = size_t(width) * size_t(samples) * size_t(bits / 8);
    // BigTIFF only past classic TIFF's 4 GB of offsets.
    const bool big = rowBytes * height > (uint64_t(3) << 30);
    TIFF* tiff = TIFFClientOpenExt("export", big ? "w8" : "w", &output, codec::readBytes, codec::writeBytes, codec::seekTo,
                                   codec::closeNothing, codec::sizeOf, codec::mapBytes, codec::unmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return Bytes::failure("TIFF encoder: " + (why.empty() ? std::string("cannot start") : why));

    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (!opaque) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const auto& srgb = codec::srgbProfileBytes();
    if (!srgb.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(srgb.size()), srgb.data());
    if (!xmp.empty()) TIFFSetField(tiff, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data());

    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (uint32_t y = 0; ok && y < height; ++y) {
        fill(int(y), row.data());
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!ok) return Bytes::failure("TIFF encoder: " + (why.empty() ? std::string("cannot write") : why));
    return written;
}

}  // namespace

Result<std::vector<uint8_t>> encodeTiff(const Bitmap& bitmap) {
    if (bitmap.empty()) return Result<std::vector<uint8_t>>::failure("cannot encode an empty bitmap as TIFF");
    const bool opaque = bitmap.isOpaque();
    return writeTiff(uint32_t(bitmap.width()), uint32_t(bitmap.height()), 8, opaque, {}, [&](int y, void* row) {
        if (opaque)
            codec::dropAlphaRow(bitmap.row(y), static_cast<uint8_t*>(row), bitmap.width());
        else
            codec::unpremultiplyRow(bitmap.row(y), static_cast<uint8_t*>(row), bitmap.width());
    });
}

Result<std::vector<uint8_t>> encodeTiff16(const Bitmap16& bitmap, const PhotoMetadata* metadata) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.samples.size() != size_t(bitmap.width) * size_t(bitmap.height) * 4)
        return Result<std::vector<uint8_t>>::failure("cannot encode an empty bitmap as TIFF");
    const bool opaque = bitmap.opaque;
    return writeTiff(uint32_t(bitmap.width), uint32_t(bitmap.height), 16, opaque, metadata ? metadata->xmp : std::string(),
                     [&](int y, void* row) {
                         const uint16_t* in = bitmap.row(y);
                         auto* out = static_cast<uint16_t*>(row);
                         if (!opaque) {
                             std::copy(in, in + size_t(bitmap.width) * 4, out);
                             return;
                         }
                         for (int x = 0; x < bitmap.width; ++x, in += 4, out += 3) std::copy(in, in + 3, out);
                     });
}

}  // namespace brimlux::imaging
