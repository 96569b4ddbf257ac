// SPDX-License-Identifier: MIT
// Minimal camera raw files (DNG) written with libtiff, as a camera lays them
// out: a small preview JPEG in the first directory, the raw data (a 2 x 2
// RGGB colour filter array, 16 bits) in a sub-directory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brimlux::test {

struct DngLayout {
    int width = 64;  // of the raw data, even
    int height = 48;
    /// The light each pixel (x, y; y from the top) caught in camera RGB, 0 at
    /// black level and 1 at white level; a mid grey seen through `asShotNeutral` by default.
    std::function<std::array<double, 3>(int x, int y)> scene;
    /// Camera RGB of a neutral grey (the white balance the camera read).
    std::array<float, 3> asShotNeutral = {0.5f, 1.0f, 0.7f};
    uint16_t blackLevel = 256;
    uint32_t whiteLevel = 16383;
    int orientation = 1;  // EXIF orientation of the first directory
    /// A JPEG in the first directory; none when empty. Its stored size.
    std::vector<uint8_t> previewJpeg;
    int previewWidth = 0;
    int previewHeight = 0;
    std::string dateTime = "2024:05:06 07:08:09";
    std::string model = "Test Camera";
    /// The size the raw directory claims when positive; the data written
    /// stays width x height (a file lying about its size).
    int claimedWidth = 0;
    int claimedHeight = 0;
    /// Without the DNG version tag: a TIFF raw of a maker's own kind (as NEF
    /// and ARW are), known by its colour-filter-array directory alone.
    bool dngVersion = true;
};

/// Writes the DNG to `path`; false (with a note on stderr) when libtiff refuses.
bool writeDng(const std::string& path, const DngLayout& layout);

/// The same as bytes, written through a temporary file in `folder`.
std::vector<uint8_t> dngBytes(const std::string& folder, const DngLayout& layout);

}  // namespace brimlux::test
