// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/RawSniffing.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/imaging/codec/AtomicFile.h"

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

/// Reads `count` bytes at `offset` of the file into `out`; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t count, uint8_t* out)>;

/// Walks the directories of a TIFF, each read whole where it lies.
class TiffDirectories {
public:
    TiffDirectories(ReadAt read, bool bigEndian) : read_(std::move(read)), bigEndian_(bigEndian) {}

    uint16_t u16(const uint8_t* p) const { return bigEndian_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    uint32_t u32(const uint8_t* p) const {
        const uint32_t hi = u16(bigEndian_ ? p : p + 2), lo = u16(bigEndian_ ? p + 2 : p);
        return hi << 16 | lo;
    }
    std::vector<uint8_t> bytes(uint64_t offset, size_t count) const {
        std::vector<uint8_t> out(count);
        if (!read_(offset, count, out.data())) out.clear();
        return out;
    }

    /// Whether the directory at `offset`, or one of its sub-directories,
    /// describes a raw image; `next` is set to the directory after it (0: none).
    bool describesRaw(uint32_t offset, uint32_t& next, bool followSubIfds) {
        next = 0;
        if (offset < 8 || ++visited_ > kMaxDirectories) return false;
        const std::vector<uint8_t> countBytes = bytes(offset, 2);
        if (countBytes.empty()) return false;
        const uint16_t count = u16(countBytes.data());
        // The entries and the offset of the next directory after them.
        const std::vector<uint8_t> entries = bytes(uint64_t(offset) + 2, size_t(count) * 12 + 4);
        if (count == 0 || entries.empty()) return false;
        for (size_t at = 0; at < size_t(count) * 12; at += 12) {
            const uint8_t* entry = entries.data() + at;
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
                const std::vector<uint8_t> list =
                    values == 1 ? std::vector<uint8_t>(entry + 8, entry + 12) : bytes(u32(entry + 8), n * 4);
                for (uint32_t i = 0; i < n && !list.empty(); ++i) {
                    uint32_t ignored = 0;
                    if (describesRaw(u32(list.data() + 4 * i), ignored, false)) return true;
                }
            }
        }
        next = u32(entries.data() + size_t(count) * 12);
        return false;
    }

private:
    ReadAt read_;
    bool bigEndian_;
    int visited_ = 0;
};

bool isTiff(std::span<const uint8_t> head) { return startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4); }

bool isTiffRaw(std::span<const uint8_t> head, ReadAt read) {
    if (head.size() < 8 || !isTiff(head)) return false;
    if (head.size() >= 10 && head[8] == 'C' && head[9] == 'R') return true;  // CR2
    TiffDirectories tiff(std::move(read), head[0] == 'M');
    uint32_t offset = tiff.u32(head.data() + 4);
    for (int i = 0; i < kMaxDirectories && offset != 0; ++i) {
        uint32_t next = 0;
        if (tiff.describesRaw(offset, next, true)) return true;
        offset = next;  // a chain that loops ends at the directory count
    }
    return false;
}

ReadAt readFrom(std::span<const uint8_t> bytes) {
    return [bytes](uint64_t offset, size_t count, uint8_t* out) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
}

bool isCr3(std::span<const uint8_t> head) { return head.size() >= 12 && std::memcmp(head.data() + 4, "ftypcrx ", 8) == 0; }

}  // namespace

bool isCameraRaw(std::span<const uint8_t> head) {
    if (startsWith(head, "FUJIFILMCCD-RAW", 15)) return true;
    if (startsWith(head, "IIRO", 4) || startsWith(head, "IIRS", 4) || startsWith(head, "MMOR", 4)) return true;
    if (startsWith(head, "IIU\0", 4)) return true;
    return isCr3(head) || isTiffRaw(head, readFrom(head));
}

bool isCameraRawFile(std::span<const uint8_t> head, const std::string& path) {
    if (isCameraRaw(head)) return true;
    if (!isTiff(head)) return false;
    auto opened = openForReading(path);
    if (!opened) return false;
    const int fd = *opened;
    const bool raw = isTiffRaw(
        head, [fd](uint64_t offset, size_t count, uint8_t* out) { return readAt(fd, offset, out, count) == int64_t(count); });
    ::close(fd);
    return raw;
}

}  // namespace brimlux::imaging::codec
