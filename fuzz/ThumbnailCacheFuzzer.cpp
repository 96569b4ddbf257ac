// SPDX-License-Identifier: MIT
// A file in the shared thumbnail cache, which any program may have written.
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/photos/ThumbnailCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const std::string png(reinterpret_cast<const char*>(data), size);
    // The tags the seeds carry, so inputs get past them to the decoder.
    for (const auto flavor : {photos::ThumbnailFlavor::normal, photos::ThumbnailFlavor::large})
        (void)photos::ThumbnailCache::readThumbnail(png, "file:///fuzz/p.jpg", 1700000000, 1234, flavor);
    (void)photos::withPngTextChunks(png, {{"Thumb::URI", "file:///x"}});
    return 0;
}
