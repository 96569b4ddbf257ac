// SPDX-License-Identifier: MIT
#include "HeifCodec.h"

namespace brimlux::imaging::codec {

Result<StoredSize> readHeifSize(std::span<const uint8_t>, const std::string& name) {
    return Result<StoredSize>::failure(name + ": HEIC support is not built yet");
}

Result<Bitmap> decodeHeif(std::span<const uint8_t>, const std::string& name, uint64_t) {
    return Result<Bitmap>::failure(name + ": HEIC support is not built yet");
}

}  // namespace brimlux::imaging::codec
