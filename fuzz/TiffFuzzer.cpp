// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/TiffCodec.h"

// Sends one input through the TIFF size reader, the pixel decoder and the metadata reader, each
// called regardless of what the others returned, so a file with broken pixels still has its
// metadata read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readTiffSize(bytes, "fuzz.tif");
    (void)imaging::codec::decodeTiff(bytes, "fuzz.tif", fuzz::kMaxPixels);
    // Exiv2 walks the same directories for the metadata.
    (void)imaging::codec::readPhotoMetadata(bytes, "fuzz.tif");
    return 0;
}
