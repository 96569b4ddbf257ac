// SPDX-License-Identifier: MIT
#include "tests/support/DngFixture.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace brimlux::test {
namespace {

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// XYZ (D65) to linear sRGB: the camera of these files sees in sRGB's primaries.
constexpr float kXyzToCamera[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};

// Storing a raw strip bypasses libtiff's JPEG encoder, so the caller's previewWidth and
// previewHeight must match the JPEG itself. The directory stays open for writeDng to finish.
bool writePreview(TIFF* tiff, const DngLayout& layout) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(layout.previewWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(layout.previewHeight));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(layout.previewHeight));
    // The JPEG goes in whole, as one strip.
    return TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(layout.previewJpeg.data()), tmsize_t(layout.previewJpeg.size())) >= 0;
}

void writeCameraTags(TIFF* tiff, const DngLayout& layout) {
    static const uint8_t version[4] = {1, 4, 0, 0};
    if (layout.dngVersion) TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Brimlux");
    TIFFSetField(tiff, TIFFTAG_MODEL, layout.model.c_str());
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, ("Brimlux " + layout.model).c_str());
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(layout.orientation));
    TIFFSetField(tiff, TIFFTAG_DATETIME, layout.dateTime.c_str());
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, kXyzToCamera);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, layout.asShotNeutral.data());
}

bool writeRaw(TIFF* tiff, const DngLayout& layout) {
    // A claimed size changes only the tags; the pixel loops below keep to layout.width and
    // layout.height.
    const uint32_t width = uint32_t(layout.claimedWidth > 0 ? layout.claimedWidth : layout.width);
    const uint32_t height = uint32_t(layout.claimedHeight > 0 ? layout.claimedHeight : layout.height);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803);  // colour filter array
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    static const uint16_t repeat[2] = {2, 2};
    static const uint8_t rggb[4] = {0, 1, 1, 2};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, rggb);
    const float black = layout.blackLevel;
    TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, 1, &black);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &layout.whiteLevel);
    const uint32_t rows = layout.claimedHeight > 0 ? height : uint32_t(layout.height);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
    // The default light is the neutral scaled by 0.4, so dividing by asShotNeutral gives 0.4 in
    // each channel, an even grey.
    const auto scene = layout.scene ? layout.scene : [&](int, int) {
        return std::array<double, 3>{0.4 * layout.asShotNeutral[0], 0.4 * layout.asShotNeutral[1], 0.4 * layout.asShotNeutral[2]};
    };
    std::vector<uint16_t> data(size_t(layout.width) * layout.height);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            // Row and column parity pick the filter colour: (0, 0) gives red, (1, 0) and (0, 1)
            // green, (1, 1) blue.
            const int channel = rggb[(y % 2) * 2 + x % 2];
            const double v = std::clamp(scene(x, y)[size_t(channel)], 0.0, 1.0);
            // Maps 0..1 onto black..white. With the default levels and scene, green is 256 + 0.4 *
            // 16127 = 6706.8, stored as 6707. The white level must not be below black, as the
            // subtraction is unsigned, and must fit 16 bits.
            data[size_t(y) * layout.width + x] =
                uint16_t(std::lround(layout.blackLevel + v * (layout.whiteLevel - layout.blackLevel)));
        }
    // A lying size gets only the bytes of the true one.
    return TIFFWriteRawStrip(tiff, 0, data.data(), tmsize_t(data.size() * 2)) >= 0;
}

}  // namespace

bool writeDng(const std::string& path, const DngLayout& layout) {
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "w"));
    if (!tiff) return false;
    const bool preview = !layout.previewJpeg.empty();
    writeCameraTags(tiff.get(), layout);
    uint64_t subIfd = 0;
    // Announces one sub-directory, so libtiff links the next directory written here instead of
    // chaining it after the first. The zero offset is a placeholder that libtiff fills in, and the
    // tag must be set before the first TIFFWriteDirectory.
    TIFFSetField(tiff.get(), TIFFTAG_SUBIFD, 1, &subIfd);
    if (preview) {
        if (!writePreview(tiff.get(), layout)) return false;
    } else {
        // A first directory needs an image: a 1 x 1 grey one, as some cameras write.
        TIFFSetField(tiff.get(), TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, 1);
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        uint8_t grey[3] = {128, 128, 128};
        if (TIFFWriteRawStrip(tiff.get(), 0, grey, 3) < 0) return false;
    }
    if (!TIFFWriteDirectory(tiff.get())) return false;
    if (!writeRaw(tiff.get(), layout)) return false;
    return TIFFWriteDirectory(tiff.get()) != 0;
}

// Returns an empty vector when writing fails. The file name is fixed, so concurrent calls need
// separate folders.
std::vector<uint8_t> dngBytes(const std::string& folder, const DngLayout& layout) {
    const std::string path = folder + "/made.dng";
    if (!writeDng(path, layout)) return {};
    // The file is complete by now, since writeDng closed its handle on returning.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace brimlux::test
