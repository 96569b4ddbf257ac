// SPDX-License-Identifier: MIT
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "ColourProfile.h"
#include "ImageFile.h"
#include "PixelRows.h"

namespace brimlux::imaging {
namespace {

// Encodes a bitmap as a single-page TIFF held wholly in memory. libtiff writes through callbacks
// that treat a growable byte vector and a position as a file, sharing that state through the
// handle. encodeTiff sets the tags, feeds converted rows one by one, writes the directory, closes
// the handle and only then gives the vector away. The first libtiff error is kept as text and
// becomes the message of the failed result.
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

// Hands back what is left when fewer bytes remain than asked for: with 12 bytes stored and the
// position at 10, a request for 8 copies 2. At or past the end it returns 0.
tmsize_t readBack(thandle_t handle, void* out, tmsize_t count) {
    auto* file = static_cast<MemoryOutput*>(handle);
    if (count <= 0 || file->position >= file->bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(uint64_t(count), file->bytes.size() - file->position);
    std::memcpy(out, file->bytes.data() + file->position, n);
    file->position += n;
    return tmsize_t(n);
}

tmsize_t writeBytes(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryOutput*>(handle);
    if (count < 0) return -1;
    // A C++ exception must not travel through libtiff's C frames.
    try {
        // Grows only when the write passes the end, so seeking back to patch an offset overwrites
        // in place. After a seek beyond the end, resize fills the gap with zeros: 8 bytes stored,
        // position 20 and count 4 give 24 bytes, with 8 to 19 zero.
        if (file->position + uint64_t(count) > file->bytes.size()) file->bytes.resize(size_t(file->position) + size_t(count));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file->bytes.data() + file->position, data, size_t(count));
    file->position += uint64_t(count);
    return count;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryOutput*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
    file->position = base + offset;
    return file->position;
}

// The vector belongs to encodeTiff, so closing the handle must leave it alone.
int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) { return static_cast<MemoryOutput*>(handle)->bytes.size(); }
// Returning 0 tells libtiff that the data cannot be mapped, so it uses the read callback.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* why = static_cast<std::string*>(user);
    // Later errors are often consequences of the first, so only that one is kept, cut to 299
    // characters.
    if (why->empty()) {
        char text[300];
        std::vsnprintf(text, sizeof text, format, arguments);
        *why = text;
    }
    // A nonzero return marks the message as handled and keeps libtiff from passing it to its
    // global handler too.
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

Result<std::vector<uint8_t>> encodeTiff(const Bitmap& bitmap) {
    using Bytes = Result<std::vector<uint8_t>>;
    if (bitmap.empty()) return Bytes::failure("cannot encode an empty bitmap as TIFF");
    std::string why;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return Bytes::failure("cannot start the TIFF encoder");
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &why);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &why);
    MemoryOutput output;
    // BigTIFF only past classic TIFF's 4 GB of offsets.
    const bool big = bitmap.byteSize() > (uint64_t(3) << 30);
    TIFF* tiff = TIFFClientOpenExt("export", big ? "w8" : "w", &output, readBack, writeBytes, seekTo, closeNothing, sizeOf,
                                   mapNothing, unmapNothing, options);
    // libtiff has copied the handlers by now, so the options can go before the result is checked,
    // which covers both outcomes.
    TIFFOpenOptionsFree(options);
    if (!tiff) return Bytes::failure("TIFF encoder: " + (why.empty() ? std::string("cannot start") : why));

    const bool opaque = bitmap.isOpaque();
    const int samples = opaque ? 3 : 4;
    const uint32_t width = uint32_t(bitmap.width());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Deflate with the horizontal predictor: lossless, read by every editor.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The predictor tag belongs to the codec, so libtiff accepts it only once the compression is
    // set.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default strip height is worked out from the bytes in a row, so width, bits and samples
    // must be set before this.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (!opaque) {
        // Declares the fourth sample as straight alpha, which must agree with the unpremultiplied
        // rows written below.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const auto& srgb = codec::srgbProfileBytes();
    if (!srgb.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(srgb.size()), srgb.data());

    std::vector<uint8_t> row(size_t(width) * size_t(samples));
    bool written = true;
    for (int y = 0; written && y < bitmap.height(); ++y) {
        if (opaque)
            codec::dropAlphaRow(bitmap.row(y), row.data(), bitmap.width());
        else
            codec::unpremultiplyRow(bitmap.row(y), row.data(), bitmap.width());
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    // Flushes the last strip and writes the tags, and is skipped once a row has failed.
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!written) return Bytes::failure("TIFF encoder: " + (why.empty() ? std::string("cannot write") : why));
    return std::move(output.bytes);
}

}  // namespace brimlux::imaging
