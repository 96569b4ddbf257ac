// SPDX-License-Identifier: MIT
#include "tests/imaging/codec/PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging::testing {
namespace {

// Produces PNG byte streams for tests in two ways. Complete pictures go through libpng, whose
// output is collected in a vector by the write callback. Headers and extra chunks are put together
// by hand from a big-endian length, the type, the data and a CRC, so they can claim sizes or carry
// contents without matching pixels. pngTagged joins both ways by inserting a hand-made profile
// chunk into an encoded picture.
void appendToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
// An explicit empty function is needed: given a null flush callback, libpng falls back to its own,
// which treats the io pointer as a FILE, and here it is a vector.
void noFlush(png_structp) {}

// Only trivially destructible locals below setjmp.
bool writeWithLibpng(const RawPng* raw, std::vector<uint8_t>* out, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Without an error callback of its own, libpng reports an error by jumping back here, where
    // setjmp then returns non-zero. The structs are freed and the caller learns of the failure
    // through the return value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToVector, noFlush);
    png_set_IHDR(png, info, png_uint_32(raw->width), png_uint_32(raw->height), raw->bitDepth, raw->colourType,
                 raw->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // The palette holds three bytes per colour, and there must be no more than the 256 entries
    // that the array above has room for.
    const int entries = int(raw->palette.size() / 3);
    for (int i = 0; i < entries; ++i)
        palette[i] = {raw->palette[size_t(i) * 3], raw->palette[size_t(i) * 3 + 1], raw->palette[size_t(i) * 3 + 2]};
    if (entries > 0) png_set_PLTE(png, info, palette, entries);
    if (!raw->paletteAlpha.empty()) png_set_tRNS(png, info, raw->paletteAlpha.data(), int(raw->paletteAlpha.size()), nullptr);
    if (!raw->transparentColour.empty()) {
        png_color_16 key{};
        // One value is a grey key and anything else is read as red, green and blue, so a list that
        // is not empty must hold one or three values.
        if (raw->transparentColour.size() == 1) {
            key.gray = raw->transparentColour[0];
        } else {
            key.red = raw->transparentColour[0];
            key.green = raw->transparentColour[1];
            key.blue = raw->transparentColour[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // This call writes the whole picture and runs all the interlace passes itself, so the rows are
    // the same for both storage orders.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The CRC that PNG uses, computed bit by bit without a table. 0u - (crc & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    // The highest byte goes first: a value of 13 is written as 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

}  // namespace

std::vector<uint8_t> writeRawPng(const RawPng& raw) {
    // The row length is derived from the data, so the height must not be zero and the samples must
    // fill every row equally, including any padding bits.
    const size_t rowBytes = raw.rows.size() / size_t(raw.height);
    std::vector<png_bytep> rows(size_t(raw.height));
    auto& samples = const_cast<std::vector<uint8_t>&>(raw.rows);  // libpng's row type is not const
    for (int y = 0; y < raw.height; ++y) rows[size_t(y)] = samples.data() + size_t(y) * rowBytes;
    std::vector<uint8_t> out;
    // The exception is thrown here and not beside the setjmp, so the vectors of this function are
    // destroyed normally.
    if (!writeWithLibpng(&raw, &out, rows.data())) throw std::runtime_error("libpng refused the test fixture");
    return out;
}

std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // IHDR data is 13 bytes: two 4-byte sizes and the five single bytes below. The CRC covers the
    // type and the data but not this length, so chunkStart is taken after it.
    putBigEndian(out, 13);
    const size_t chunkStart = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    putBigEndian(out, width);
    putBigEndian(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filter, not interlaced
    putBigEndian(out, crc32Of(out.data() + chunkStart, out.size() - chunkStart));
    return out;
}

void appendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(png, uint32_t(data.size()));
    const size_t chunkStart = png.size();
    // Exactly four characters are copied, so the type must have at least that many.
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, crc32Of(png.data() + chunkStart, png.size() - chunkStart));
}

std::vector<uint8_t> pngTagged(const Bitmap& bitmap, const std::vector<uint8_t>& profile) {
    auto png = encodePng(bitmap).value();
    if (profile.empty()) return png;
    uLongf packedSize = compressBound(uLong(profile.size()));
    // The name P3, its terminating zero, and a zero for the deflate method make the 4 bytes before
    // the packed profile.
    std::vector<uint8_t> chunk = {'P', '3', 0, 0};  // name, then deflate
    chunk.resize(chunk.size() + packedSize);
    compress(chunk.data() + 4, &packedSize, profile.data(), uLong(profile.size()));
    // compress has replaced packedSize with the size really used, so the spare room is cut off
    // before the chunk gets its length and CRC.
    chunk.resize(4 + packedSize);
    // 33 bytes are the 8 of the signature and the 25 of IHDR: length, type, 13 data bytes and CRC.
    // The profile has to come before the palette and the pixel data, and this place meets that.
    std::vector<uint8_t> tagged(png.begin(), png.begin() + 33);  // signature and IHDR
    appendPngChunk(tagged, "iCCP", chunk);
    tagged.insert(tagged.end(), png.begin() + 33, png.end());
    return tagged;
}

}  // namespace brimlux::imaging::testing
