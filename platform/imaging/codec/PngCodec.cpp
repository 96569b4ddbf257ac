// SPDX-License-Identifier: MIT
// libpng reports errors by longjmp. Every function here that calls libpng
// after setjmp holds only trivially destructible locals, so a longjmp never
// skips a destructor; C++ objects (the bitmap, row tables, the output vector)
// live in the callers' frames, which a longjmp never unwinds.
#include "platform/imaging/codec/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/LargeMemory.h"
#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/DataBudget.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

// Decodes PNG bytes into premultiplied bitmaps or single-channel grey planes, and encodes bitmaps
// or grey values as PNG. Decoding goes from the raw header through the size limit and chunk check
// to a libpng handle, whose header is read before its pixels. Encoding writes the header, the rows
// from the top and the end chunk into a vector. On a libpng error, onError stores the message in
// the handle's ErrorText and jumps to the running step's setjmp; the step returns false and its
// caller builds the failure. Steps set their own jump target because an earlier one dies with its
// function.
struct ErrorText {
    char text[200] = "";
};

// libpng requires its error handler not to return. The message is copied before the jump, cut to
// 199 characters and a terminator, because the caller reads it once libpng's frames are gone.
void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

// libpng warns about things a viewer does not care about (bad iCCP profiles,
// unknown chunks); the pixels are still right.
void onWarning(png_structp, png_const_charp) {}

// Borrows the caller's bytes, which must outlive the libpng handle. position never exceeds size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left cannot overflow, as position + count could: at position 90 of
    // 100, a request for 20 fails because 20 > 10. failure() matches this exact text to report
    // truncation, so the two strings must stay the same.
    if (count > reader->size - reader->position) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

/// A libpng read handle and what it reads from. Plain data so that it may sit in
/// frames a longjmp crosses; the C++ owner below frees it.
struct PngReading {
    // Both start null so that the owner can free the handle at whatever stage the setup stopped.
    // libpng keeps the addresses of error and reader, so a PngReading must stay where it is once
    // its header is being read.
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    ErrorText error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_bytep profile = nullptr;  // owned by `info`
    png_uint_32 profileSize = 0;
};

// Frees the libpng handle when the caller's frame ends, early returns included. It is declared
// after the PngReading it refers to, so it is destroyed first. The profile bytes go with the
// handle and must be used before that.
class PngReadingOwner {
public:
    explicit PngReadingOwner(PngReading& reading) : reading_(reading) {}
    ~PngReadingOwner() { png_destroy_read_struct(&reading_.png, &reading_.info, nullptr); }
    PngReadingOwner(const PngReadingOwner&) = delete;
    PngReadingOwner& operator=(const PngReadingOwner&) = delete;

private:
    PngReading& reading_;
};

/// Reads the header and sets the conversions to 8-bit RGBA. Returns false with
/// reading.error filled on failure.
bool readHeader(PngReading* reading) {
    reading->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading->error, onError, onWarning);
    if (!reading->png) {
        std::snprintf(reading->error.text, sizeof reading->error.text, "out of memory");
        return false;
    }
    reading->info = png_create_info_struct(reading->png);
    if (!reading->info) {
        std::snprintf(reading->error.text, sizeof reading->error.text, "out of memory");
        return false;
    }
    // The jump buffer is inside the png struct, so this can only follow its creation. It catches
    // the errors of every libpng call below.
    if (setjmp(png_jmpbuf(reading->png))) return false;

    png_set_read_fn(reading->png, &reading->reader, readFromMemory);
    // Size caps are ours (checked before allocating); libpng's own default of
    // 1,000,000 per side must not refuse what the caller allows.
    png_set_user_limits(reading->png, 0x7fffffff, 0x7fffffff);
    // Text is never shown, and compressed text is where a small chunk inflates
    // into a large buffer: skip it unread. What else libpng inflates (a colour
    // profile) is capped at a size no real one comes near.
    static constexpr png_byte textChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(reading->png, PNG_HANDLE_CHUNK_NEVER, textChunks, 3);
    // The cap is the larger of the file's own size and 8 MB: a 1 MB file gets 8 MB, a 20 MB file
    // gets 20 MB.
    png_set_chunk_malloc_max(reading->png, std::max<png_alloc_size_t>(reading->reader.size, 8 << 20));
    png_read_info(reading->png, reading->info);
    png_charp profileName = nullptr;
    int compression = 0;
    // A file without a profile leaves the pointer null and the size 0, which decodePng passes on
    // as an empty span.
    if (!png_get_iCCP(reading->png, reading->info, &profileName, &compression, &reading->profile, &reading->profileSize))
        reading->profileSize = 0;

    int bitDepth = 0, colourType = 0;
    png_get_IHDR(reading->png, reading->info, &reading->width, &reading->height, &bitDepth, &colourType, nullptr, nullptr,
                 nullptr);
    // Scaling rounds where stripping would just drop the low byte: the 16-bit value 255 becomes 1,
    // not 0.
    if (bitDepth == 16) png_set_scale_16(reading->png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(reading->png);
    // Low depths are stretched to the full range, so 15 in a 4-bit picture becomes 255.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(reading->png);
    if (png_get_valid(reading->png, reading->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(reading->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(reading->png);
    png_set_filler(reading->png, 0xff, PNG_FILLER_AFTER);  // only acts when there is no alpha
    png_set_interlace_handling(reading->png);
    // Must follow all the conversions above: it works out the row layout they lead to, which the
    // check below then reads.
    png_read_update_info(reading->png, reading->info);
    // Pixels are decoded straight into bitmap rows of four bytes per pixel, so a longer row would
    // write past its end. A width of 100 must give exactly 400.
    if (png_get_rowbytes(reading->png, reading->info) != size_t(reading->width) * 4) {
        std::snprintf(reading->error.text, sizeof reading->error.text, "unsupported pixel layout");
        return false;
    }
    return true;
}

/// Reads the header of what must be a plain 8-bit grey PNG; sets `isGrey`
/// false, without failing, for any other kind. Returns false with
/// reading.error filled on failure.
bool readGreyHeader(PngReading* reading, bool* isGrey) {
    reading->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading->error, onError, onWarning);
    if (!reading->png) {
        std::snprintf(reading->error.text, sizeof reading->error.text, "out of memory");
        return false;
    }
    reading->info = png_create_info_struct(reading->png);
    if (!reading->info) {
        std::snprintf(reading->error.text, sizeof reading->error.text, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(reading->png))) return false;
    png_set_read_fn(reading->png, &reading->reader, readFromMemory);
    png_set_user_limits(reading->png, 0x7fffffff, 0x7fffffff);
    static constexpr png_byte textChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(reading->png, PNG_HANDLE_CHUNK_NEVER, textChunks, 3);
    png_set_chunk_malloc_max(reading->png, std::max<png_alloc_size_t>(reading->reader.size, 8 << 20));
    png_read_info(reading->png, reading->info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(reading->png, reading->info, &reading->width, &reading->height, &bitDepth, &colourType, nullptr, nullptr,
                 nullptr);
    *isGrey = colourType == PNG_COLOR_TYPE_GRAY && bitDepth == 8 && !png_get_valid(reading->png, reading->info, PNG_INFO_tRNS) &&
              !png_get_valid(reading->png, reading->info, PNG_INFO_iCCP);
    // Another kind of PNG returns true with isGrey false, so the caller can tell it from a damaged
    // file. Transparency and profiles are ruled out because the grey values are handed on as
    // stored, with no conversion.
    if (*isGrey) {
        png_set_interlace_handling(reading->png);
        png_read_update_info(reading->png, reading->info);
        *isGrey = png_get_rowbytes(reading->png, reading->info) == size_t(reading->width);
    }
    return true;
}

// Needs a header step to have succeeded, and one pointer per row with room for the full row.
bool readPixels(PngReading* reading, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reading->png))) return false;
    png_read_image(reading->png, rows);
    // Reading on to the end chunk makes a file that is cut off after its pixels fail as well.
    png_read_end(reading->png, nullptr);
    return true;
}

std::string failure(const std::string& name, const ErrorText& error) {
    if (std::strcmp(error.text, "truncated") == 0) return name + ": truncated PNG";
    return name + ": damaged PNG (" + error.text + ")";
}

// ---- encoding ----

struct PngWriting {
    // Null until created, so the Owner in the encoders can free a handle that was only half set
    // up.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText error;
};

// The pointer is to the vector itself, not its contents, so growth does no harm; the vector must
// stay in place while the handle is writing.
void writeToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C frames.
    try {
        out->insert(out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// With a null flush function libpng would fall back to its own, which takes the io pointer for a
// FILE.
void flushNothing(png_structp) {}

bool writeHeader(PngWriting* writing, std::vector<uint8_t>* out, int width, int height, bool opaque, bool grey = false) {
    if (setjmp(png_jmpbuf(writing->png))) return false;
    png_set_write_fn(writing->png, out, writeToVector, flushNothing);
    // The colour type fixes how many bytes writeRow must be given: for a width of 100, 100 for
    // grey, 300 for RGB and 400 for RGBA. grey wins over opaque.
    png_set_IHDR(writing->png, writing->info, png_uint_32(width), png_uint_32(height), 8,
                 grey     ? PNG_COLOR_TYPE_GRAY
                 : opaque ? PNG_COLOR_TYPE_RGB
                          : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writing->png, writing->info);
    return true;
}

bool writeRow(PngWriting* writing, png_const_bytep row) {
    if (setjmp(png_jmpbuf(writing->png))) return false;
    png_write_row(writing->png, row);
    return true;
}

// Comes after the last row. Without the end chunk written here, readPixels would call the result
// truncated.
bool writeEnd(PngWriting* writing) {
    if (setjmp(png_jmpbuf(writing->png))) return false;
    png_write_end(writing->png, writing->info);
    return true;
}

}  // namespace

Result<StoredSize> readPngSize(std::span<const uint8_t> bytes, const std::string& name) {
    // The size sits at a fixed place in the first chunk; reading it directly
    // keeps this cheap and works even when the rest of the file is missing.
    static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0)
        return Result<StoredSize>::failure(name + ": not a PNG file");
    // The signature takes 8 bytes, the chunk length 4 and its type 4, then width and height 4
    // each, so 24 bytes are enough. Fewer than 8 count as not a PNG, 8 to 23 as truncated.
    if (bytes.size() < 24) return Result<StoredSize>::failure(name + ": truncated PNG");
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return Result<StoredSize>::failure(name + ": damaged PNG (no IHDR chunk first)");
    // The bytes 00 00 04 00 give 1024.
    const auto bigEndian = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const uint32_t width = bigEndian(16), height = bigEndian(20);
    // PNG allows sides up to 2^31 - 1, which is also what the int fields of StoredSize can hold.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Result<StoredSize>::failure(name + ": invalid size in PNG header: " + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels");
    return StoredSize{int(width), int(height)};
}

Result<Bitmap> decodePng(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    // Refuse an oversized picture on its header alone, before libpng reads
    // (and buffers) the chunks that precede the pixels.
    auto claimed = readPngSize(bytes, name);
    if (!claimed.ok()) return Result<Bitmap>::failure(claimed.error());
    if (Status size = checkImageSize(name, claimed->width, claimed->height, maxPixels); !size)
        return Result<Bitmap>::failure(size.error());

    if (Status data = checkPngChunks(bytes, name); !data) return Result<Bitmap>::failure(data.error());

    PngReading reading;
    PngReadingOwner owner(reading);
    reading.reader = {bytes.data(), bytes.size(), 0};
    if (!readHeader(&reading)) return Result<Bitmap>::failure(failure(name, reading.error));
    // The allocations below use the size libpng reports, so that one is held to the limit too.
    if (Status size = checkImageSize(name, reading.width, reading.height, maxPixels); !size)
        return Result<Bitmap>::failure(size.error());

    Bitmap bitmap(int(reading.width), int(reading.height));
    std::vector<png_bytep> rows(reading.height);
    // The row pointers lead into the bitmap, so libpng decodes in place without a second copy of
    // the picture.
    for (png_uint_32 y = 0; y < reading.height; ++y) rows[y] = bitmap.row(int(y));
    if (!readPixels(&reading, rows.data())) return Result<Bitmap>::failure(failure(name, reading.error));
    // PNG colours are straight, and the profile applies to straight colours, so this comes before
    // premultiplying. The profile still belongs to the libpng handle, which owner keeps alive
    // until the return.
    convertToSrgb(bitmap, {reading.profile, reading.profileSize});
    for (int y = 0; y < bitmap.height(); ++y) premultiplyRow(bitmap.row(y), bitmap.width());
    return bitmap;
}

Result<GreyPlane> decodeGreyPng(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    using Plane = Result<GreyPlane>;
    auto claimed = readPngSize(bytes, name);
    if (!claimed.ok()) return Plane::failure(claimed.error());
    if (Status size = checkImageSize(name, claimed->width, claimed->height, maxPixels); !size)
        return Plane::failure(size.error());
    if (Status data = checkPngChunks(bytes, name); !data) return Plane::failure(data.error());

    PngReading reading;
    PngReadingOwner owner(reading);
    reading.reader = {bytes.data(), bytes.size(), 0};
    bool isGrey = false;
    if (!readGreyHeader(&reading, &isGrey)) return Plane::failure(failure(name, reading.error));
    if (!isGrey) return Plane::failure(name + ": not an 8-bit grey PNG without transparency or profile");
    if (Status size = checkImageSize(name, reading.width, reading.height, maxPixels); !size) return Plane::failure(size.error());

    GreyPlane plane{int(reading.width), int(reading.height), {}};
    const size_t size = size_t(reading.width) * size_t(reading.height);
    // The order matters: resize writes zeros and so touches the pages, which must happen after the
    // advice. It stays within the reserved capacity, so the advised address remains the right one.
    plane.values.reserve(size);
    adviseHugePages(plane.values.data(), size);  // a 4096² texture: 8 page faults instead of 4096
    plane.values.resize(size);
    std::vector<png_bytep> rows(reading.height);
    // Rows are packed without padding. The cast keeps the offset in 64 bits, since 70000 x 70000
    // would wrap in 32.
    for (png_uint_32 y = 0; y < reading.height; ++y) rows[y] = plane.values.data() + size_t(y) * reading.width;
    if (!readPixels(&reading, rows.data())) return Plane::failure(failure(name, reading.error));
    return plane;
}

}  // namespace brimlux::imaging::codec

namespace brimlux::imaging {

Result<std::vector<uint8_t>> encodeGreyPng(int width, int height, std::span<const uint8_t> values) {
    using Bytes = Result<std::vector<uint8_t>>;
    // Values must be packed, one byte per pixel with no row padding: 100 x 50 needs exactly 5000.
    if (width <= 0 || height <= 0 || values.size() != size_t(width) * size_t(height))
        return Bytes::failure("cannot encode an empty or mis-sized grey picture as PNG");
    codec::PngWriting writing;
    writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing.error, codec::onError, codec::onWarning);
    if (writing.png) writing.info = png_create_info_struct(writing.png);
    struct Owner {
        codec::PngWriting& w;
        ~Owner() { png_destroy_write_struct(&w.png, &w.info); }
    } owner{writing};
    if (!writing.png || !writing.info) return Bytes::failure("PNG encoder: out of memory");
    std::vector<uint8_t> out;
    // Only a first guess at the compressed size; the vector grows when it falls short.
    out.reserve(values.size() / 8 + 1024);
    const auto failed = [&] { return Bytes::failure(std::string("PNG encoder: ") + writing.error.text); };
    if (!codec::writeHeader(&writing, &out, width, height, true, true)) return failed();
    for (int y = 0; y < height; ++y)
        if (!codec::writeRow(&writing, values.data() + size_t(y) * size_t(width))) return failed();
    if (!codec::writeEnd(&writing)) return failed();
    return out;
}

Result<std::vector<uint8_t>> encodePng(const Bitmap& bitmap) {
    using Bytes = Result<std::vector<uint8_t>>;
    if (bitmap.empty()) return Bytes::failure("cannot encode an empty bitmap as PNG");

    codec::PngWriting writing;
    writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing.error, codec::onError, codec::onWarning);
    if (writing.png) writing.info = png_create_info_struct(writing.png);
    struct Owner {
        codec::PngWriting& w;
        ~Owner() { png_destroy_write_struct(&w.png, &w.info); }
    } owner{writing};
    if (!writing.png || !writing.info) return Bytes::failure("PNG encoder: out of memory");

    // An opaque bitmap is written as RGB, which saves a byte per pixel and loses nothing.
    const bool opaque = bitmap.isOpaque();
    std::vector<uint8_t> out;
    out.reserve(bitmap.byteSize() / 2 + 1024);
    const auto failed = [&] { return Bytes::failure(std::string("PNG encoder: ") + writing.error.text); };
    if (!codec::writeHeader(&writing, &out, bitmap.width(), bitmap.height(), opaque)) return failed();

    // One buffer serves all rows, since libpng takes its own copy of a row before png_write_row
    // returns. RGB rows fill only the first three bytes per pixel of the width.
    std::vector<uint8_t> row(bitmap.stride());
    // PNG stores straight colour, so premultiplied rows are divided by their alpha. With alpha 255
    // both forms are equal, and dropping the fourth byte is enough.
    for (int y = 0; y < bitmap.height(); ++y) {
        if (opaque)
            codec::dropAlphaRow(bitmap.row(y), row.data(), bitmap.width());
        else
            codec::unpremultiplyRow(bitmap.row(y), row.data(), bitmap.width());
        if (!codec::writeRow(&writing, row.data())) return failed();
    }
    if (!codec::writeEnd(&writing)) return failed();
    return out;
}

}  // namespace brimlux::imaging
