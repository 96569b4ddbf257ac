// SPDX-License-Identifier: MIT
#include "RawSniffing.h"

#include <cstring>

namespace brimlux::imaging::codec {
namespace {

constexpr uint16_t kPhotometricTag = 262;
constexpr uint16_t kSubIfdsTag = 330;
constexpr uint16_t kDngVersionTag = 50706;
constexpr uint16_t kPhotometricCfa = 32803;
constexpr uint16_t kPhotometricLinearRaw = 34892;
// Enough for every camera's layout (a preview chain of three or four, a few
// sub-directories each); more is a file made to keep us walking.
constexpr int kMaxDirectories = 16;
constexpr uint32_t kMaxSubIfds = 8;

bool startsWith(std::span<const uint8_t> head, const char* text, size_t length) {
    return head.size() >= length && std::memcmp(head.data(), text, length) == 0;
}

/// Reads the directories of a TIFF that lie within `head`.
class TiffDirectories {
public:
    TiffDirectories(std::span<const uint8_t> head, bool bigEndian) : head_(head), bigEndian_(bigEndian) {}

    uint16_t u16(uint64_t at) const {
        if (at + 2 > head_.size()) return 0;
        return bigEndian_ ? uint16_t(head_[at] << 8 | head_[at + 1]) : uint16_t(head_[at + 1] << 8 | head_[at]);
    }
    uint32_t u32(uint64_t at) const {
        if (at + 4 > head_.size()) return 0;
        const uint32_t hi = u16(bigEndian_ ? at : at + 2), lo = u16(bigEndian_ ? at + 2 : at);
        return hi << 16 | lo;
    }

    /// Whether the directory at `offset`, or one of its sub-directories,
    /// describes a raw image; `next` is set to the directory after it (0: none).
    bool describesRaw(uint32_t offset, uint32_t& next, bool followSubIfds) {
        next = 0;
        if (offset < 8 || ++visited_ > kMaxDirectories) return false;
        const uint16_t count = u16(offset);
        const uint64_t end = uint64_t(offset) + 2 + uint64_t(count) * 12;
        if (count == 0 || end > head_.size()) return false;
        for (uint64_t entry = uint64_t(offset) + 2; entry < end; entry += 12) {
            const uint16_t tag = u16(entry), type = u16(entry + 2);
            const uint32_t values = u32(entry + 4);
            if (tag == kDngVersionTag) return true;
            if (tag == kPhotometricTag && type == 3) {
                const uint16_t photometric = u16(entry + 8);
                if (photometric == kPhotometricCfa || photometric == kPhotometricLinearRaw) return true;
            }
            if (tag == kSubIfdsTag && followSubIfds && (type == 4 || type == 13) && values > 0) {
                const uint32_t n = values < kMaxSubIfds ? values : kMaxSubIfds;
                // One offset sits in the entry itself; more are in a list it points to.
                const uint64_t list = values == 1 ? entry + 8 : u32(entry + 8);
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t ignored = 0;
                    if (describesRaw(u32(list + 4 * i), ignored, false)) return true;
                }
            }
        }
        next = u32(end);
        return false;
    }

private:
    std::span<const uint8_t> head_;
    bool bigEndian_;
    int visited_ = 0;
};

bool isTiffRaw(std::span<const uint8_t> head) {
    const bool little = startsWith(head, "II*\0", 4), big = startsWith(head, "MM\0*", 4);
    if (!little && !big) return false;
    if (head.size() >= 10 && head[8] == 'C' && head[9] == 'R') return true;  // CR2
    TiffDirectories tiff(head, big);
    uint32_t offset = tiff.u32(4);
    for (int i = 0; i < kMaxDirectories && offset != 0; ++i) {
        uint32_t next = 0;
        if (tiff.describesRaw(offset, next, true)) return true;
        offset = next;  // a chain that loops ends at the directory count
    }
    return false;
}

bool isCr3(std::span<const uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data() + 4, "ftypcrx ", 8) == 0;
}

}  // namespace

bool isCameraRaw(std::span<const uint8_t> head) {
    if (startsWith(head, "FUJIFILMCCD-RAW", 15)) return true;
    if (startsWith(head, "IIRO", 4) || startsWith(head, "IIRS", 4) || startsWith(head, "MMOR", 4)) return true;
    if (startsWith(head, "IIU\0", 4)) return true;
    return isCr3(head) || isTiffRaw(head);
}

}  // namespace brimlux::imaging::codec
