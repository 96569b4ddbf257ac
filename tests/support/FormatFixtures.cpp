// SPDX-License-Identifier: MIT
#include "tests/support/FormatFixtures.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/imaging/codec/ExifMetadata.h"
#include "tests/support/TempDir.h"

namespace brimlux::test {
namespace {

using imaging::Bitmap;
using imaging::ImageFormat;

// Turns a description of a picture into the bytes of an encoded image file. encodeFixture is the
// way in for several formats: TIFF is handed to writeTiff, which works in process through libtiff,
// while WebP, AVIF and JPEG XL go by way of an intermediate PNG or JPEG that a command-line
// encoder converts. Both routes write into a TempDir that lives as long as the call, then read the
// finished file back into memory. A missing tool or a failed command gives an empty vector and a
// reason in whyNot, so callers can tell that apart from a usable file.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened yields an empty vector rather than an exception, because the stream
// iterator then equals the end iterator at once.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// An 8 or 16-bit RGB(A) PNG of straight colour, with its profile.
void writePng(const std::string& path, const FormatFixture& f) {
    FILE* out = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    const int w = f.straight.width(), h = f.straight.height(), channels = f.alpha ? 4 : 3, depth = f.sixteenBits ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, f.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The profile has to be set before png_write_info, which writes the chunks that come ahead of
    // the pixel data.
    if (!f.iccProfile.empty())
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE, f.iccProfile.data(), png_uint_32(f.iccProfile.size()));
    png_write_info(png, info);
    // One packed row without padding: 10 RGBA pixels at 16 bits take 10 * 4 * 2 = 80 bytes.
    std::vector<uint8_t> row(size_t(w) * channels * (depth / 8));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The source pixel has four bytes whatever the output; with three channels the
                // loop stops before the alpha byte.
                const uint8_t v = f.straight.pixel(x, y)[c];
                if (depth == 8) {
                    row[size_t(x) * channels + c] = v;
                } else {
                    // Both bytes are the same because v * 257 repeats v: 200 (0xC8) becomes 51400
                    // (0xC8C8). For x = 2, c = 1 in RGB the sample index is 7, so bytes 14 and 15
                    // are written.
                    row[(size_t(x) * channels + c) * 2] = v;  // v * 257, big-endian
                    row[(size_t(x) * channels + c) * 2 + 1] = v;
                }
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // libpng does not close the FILE it was given. Closing it here also flushes it, which must
    // happen before the encoder opens the path.
    std::fclose(out);
}

/// A JPEG with EXIF holding the fixture's orientation and date.
void writeJpeg(const std::string& path, const FormatFixture& f) {
    // Must stay alive until encodeJpeg returns, since the options hold only a pointer to it.
    imaging::PhotoMetadata metadata;
    metadata.captureTime = imaging::codec::parseExifDateTime(f.dateTimeOriginal);
    imaging::JpegEncodeOptions options;
    // This JPEG is encoded a second time by the target format's tool, so the first pass is kept as
    // close to the source as it can be.
    options.quality = 100;
    options.metadata = &metadata;
    options.orientation = imaging::orientationFromExif(f.exifOrientation);
    writeBytes(path, imaging::encodeJpeg(f.straight, options).value());
}

// Builds the shell command; the quotes keep a path with spaces in one piece. The formats handled
// here have to match those of toolFor, which encodeFixture consults first, so the empty default is
// not reached from there.
std::string commandFor(ImageFormat format, const std::string& in, const std::string& out, const FormatFixture& f,
                       const std::string& xmpFile) {
    switch (format) {
        case ImageFormat::webp: return "cwebp -quiet -q 95 -metadata all '" + in + "' -o '" + out + "'";
        case ImageFormat::avif:
            // 4:4:4 keeps colour at full resolution, and a 16-bit fixture is stored at 12 bits per
            // sample. The --xmp option appears only when there is a packet, the same condition
            // under which encodeFixture writes that file.
            return std::string("avifenc --speed 8 --min 0 --max 4 -y 444") + (f.sixteenBits ? " -d 12" : "") +
                   (f.xmp.empty() ? "" : " --xmp '" + xmpFile + "'") + " '" + in + "' '" + out + "'";
        case ImageFormat::jxl: return "cjxl --quiet -d 0.3 '" + in + "' '" + out + "'";
        default: return {};
    }
}

// An empty name means there is no command-line encoder for the format, and encodeFixture stops
// there.
const char* toolFor(ImageFormat format) {
    switch (format) {
        case ImageFormat::webp: return "cwebp";
        case ImageFormat::avif: return "avifenc";
        case ImageFormat::jxl: return "cjxl";
        default: return "";
    }
}

}  // namespace

// The shell's own lookup decides: `command -v` exits with 0 only when it finds the name, and its
// output is discarded to keep test logs quiet.
bool haveTool(const std::string& name) { return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0; }

Bitmap quadrants(int w, int h) {
    Bitmap bitmap(w, h);
    const uint8_t colours[4][4] = {{220, 30, 30, 255}, {30, 200, 40, 255}, {40, 40, 210, 255}, {240, 240, 240, 255}};
    // The two comparisons form an index: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    // With an odd size the right and bottom parts get the extra line: a width of 5 splits into 2
    // and 3 columns.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(bitmap.pixel(x, y), colours[(y >= h / 2) * 2 + (x >= w / 2)], 4);
    return bitmap;
}

std::vector<uint8_t> encodeFixture(ImageFormat format, const FormatFixture& f, std::string& whyNot) {
    if (format == ImageFormat::tiff) {
        // Fields not set here keep their defaults, so the result is one uncompressed RGB(A) page
        // in strips. whyNot is left untouched on this path.
        TiffFixture tiff;
        tiff.straight = f.straight;
        tiff.samples = f.alpha ? 4 : 3;
        tiff.bits = f.sixteenBits ? 16 : 8;
        tiff.orientation = f.exifOrientation;
        tiff.dateTime = f.dateTimeOriginal;
        tiff.iccProfile = f.iccProfile;
        tiff.xmp = f.xmp;
        return writeTiff(tiff);
    }
    const std::string tool = toolFor(format);
    if (tool.empty() || !haveTool(tool)) {
        whyNot = (tool.empty() ? std::string("no encoder") : tool) + " is not installed";
        return {};
    }
    TempDir dir;
    // PNG is used only when there is no EXIF to carry; an orientation other than 1 or a date
    // switches to JPEG.
    const bool exif = f.exifOrientation != 1 || !f.dateTimeOriginal.empty();
    const std::string in = dir.file(exif ? "in.jpg" : "in.png"), out = dir.file("out");
    if (exif)
        writeJpeg(in, f);
    else
        writePng(in, f);
    const std::string xmpFile = dir.file("packet.xmp");
    if (!f.xmp.empty()) writeBytes(xmpFile, {f.xmp.begin(), f.xmp.end()});
    const std::string command = commandFor(format, in, out, f, xmpFile);
    // Any non-zero status counts as failure, whether the shell could not start the tool or the
    // tool rejected its input.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        whyNot = command + " failed";
        return {};
    }
    return readBytes(out);
}

std::vector<uint8_t> writeTiff(const TiffFixture& f) {
    TempDir dir;
    const std::string path = dir.file("fixture.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    const Bitmap& b = f.straight;
    for (int page = 0; page < f.pages; ++page) {
        const bool first = page == 0;
        // Only page 0 shows the bitmap; later ones are 8 x 8 with a single 8-bit sample.
        const uint32_t w = first ? uint32_t(b.width()) : 8, h = first ? uint32_t(b.height()) : 8;
        const int samples = first ? f.samples : 1, bits = first ? f.bits : 8;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, first ? f.compression : COMPRESSION_NONE);
        const bool cmyk = first && f.cmyk;
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     cmyk           ? PHOTOMETRIC_SEPARATED
                     : samples >= 3 ? PHOTOMETRIC_RGB
                                    : PHOTOMETRIC_MINISBLACK);
        if (cmyk) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        // The fourth CMYK sample is black ink, not alpha, so it is not declared as extra. Grey +
        // alpha and RGBA have one extra sample, marked unassociated because the colours are not
        // premultiplied.
        if (!cmyk && (samples == 2 || samples == 4)) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (first && f.orientation != 1) TIFFSetField(tiff, TIFFTAG_ORIENTATION, f.orientation);
        if (first && !f.dateTime.empty()) TIFFSetField(tiff, TIFFTAG_DATETIME, f.dateTime.c_str());
        if (first && !f.xmp.empty()) TIFFSetField(tiff, TIFFTAG_XMLPACKET, uint32_t(f.xmp.size()), f.xmp.data());
        if (first && !f.iccProfile.empty())
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(f.iccProfile.size()), f.iccProfile.data());
        if (f.pages > 1) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, f.pages);
        }
        // One pixel's samples of the first page, from its straight RGBA.
        const auto sample = [&](uint32_t x, uint32_t y, int c) -> int {
            // A diagonal ramp for later pages, peaking at (7 + 7) * 16 = 224, so it fits in 8
            // bits.
            if (!first) return int((x + y) * 16);
            const uint8_t* p = b.pixel(int(x), int(y));
            // A red of 220 becomes 35 of cyan, and the black ink stays 0.
            if (cmyk) return c == 3 ? 0 : 255 - p[c];
            // Grey takes the red channel alone, not a luminance mix.
            if (samples <= 2) return c == 0 ? p[0] : p[3];
            return p[c];
        };
        const size_t bytesPerSample = size_t(bits / 8);
        const auto fill = [&](uint8_t* out, uint32_t x, uint32_t y) {
            for (int c = 0; c < samples; ++c) {
                const int v = sample(x, y, c);
                if (bytesPerSample == 1) {
                    out[c] = uint8_t(v);
                } else {
                    // 255 * 257 is 65535, so the widest value just fits. It stays in host byte
                    // order, as libtiff expects of 16-bit samples.
                    const uint16_t wide = uint16_t(v * 257);
                    std::memcpy(out + size_t(c) * 2, &wide, 2);
                }
            }
        };
        const size_t pixelBytes = size_t(samples) * bytesPerSample;
        if (first && f.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
            std::vector<uint8_t> tile(16 * 16 * pixelBytes);
            for (uint32_t ty = 0; ty < h; ty += 16)
                for (uint32_t tx = 0; tx < w; tx += 16) {
                    // Tiles at the right and bottom edges are only partly filled. Without
                    // clearing, they would keep pixels of the previous tile: at a width of 20 the
                    // second tile gets 4 real columns and 12 of zeros.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (uint32_t y = ty; y < std::min(h, ty + 16); ++y)
                        for (uint32_t x = tx; x < std::min(w, tx + 16); ++x)
                            fill(&tile[((y - ty) * 16 + (x - tx)) * pixelBytes], x, y);
                    TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
                }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
            std::vector<uint8_t> row(w * pixelBytes);
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) fill(&row[x * pixelBytes], x, y);
                TIFFWriteScanline(tiff, row.data(), y, 0);
            }
        }
        // Ends the current page; the fields set in the next turn of the loop belong to a new
        // directory.
        TIFFWriteDirectory(tiff);
    }
    // Closing finishes the file on disk, so it has to come before readBytes.
    TIFFClose(tiff);
    return readBytes(path);
}

}  // namespace brimlux::test
