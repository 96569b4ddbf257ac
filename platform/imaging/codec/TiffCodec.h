// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

// Only the first page (directory) of a TIFF file is ever read: a scanner's
// multi-page file is one photo, and a file of thousands of pages costs no
// more than one of one.

/// The size of the first page, from its directory.
Result<StoredSize> readTiffSize(std::span<const uint8_t> bytes, const std::string& name);
/// The same from an open file, reading only the header and the directory (pread).
Result<StoredSize> readTiffSizeFromFile(int fd, const std::string& name);

/// The first page as premultiplied RGBA in sRGB: 1 to 16 bits a sample, grey,
/// palette, RGB, YCbCr or CMYK (through its ink profile when it has one), in
/// strips or tiles, any compression libtiff reads. Before anything is decoded,
/// every strip and tile must lie inside the file and hold at least what its
/// compression's best ratio needs for its pixels.
/// At 1/n size (n > 1), box-averaged as boxReduce does to the whole page;
/// the usual layouts are reduced as their rows are decoded, so only the
/// reduced picture and a strip are held. `stored` gets the page's own size.
Result<Bitmap> decodeTiff(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator = 1,
                          StoredSize* stored = nullptr);
/// The same from an open file, read in the parts the page takes (pread).
Result<Bitmap> decodeTiffFromFile(int fd, const std::string& name, uint64_t maxPixels, int scaleDenominator = 1,
                                  StoredSize* stored = nullptr);

}  // namespace brimlux::imaging::codec
