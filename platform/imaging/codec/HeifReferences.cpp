// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/HeifReferences.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace brimlux::imaging::codec {
namespace {

// Checks that the pictures a HEIF file derives from other items are built only from items that are
// pictures themselves. Boxes are walked from the top level into 'meta', where 'iinf' gives each
// item's type and 'iref' the items it refers to. Boxes and types are views into the caller's
// bytes, which must outlive them. bigEndian checks no bounds, so its callers test the length
// first. The reference checks apply only once the item types show a derived picture.
uint64_t bigEndian(std::span<const uint8_t> bytes, size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = v << 8 | bytes[at + i];
    return v;
}

struct Box {
    std::string_view type;
    std::span<const uint8_t> body;  // after the header
};

/// The boxes laid one after another in `bytes`; stops at the first that does
/// not fit, and then sets `whole` false.
std::vector<Box> boxesIn(std::span<const uint8_t> bytes, bool* whole = nullptr) {
    std::vector<Box> boxes;
    if (whole) *whole = false;
    size_t at = 0;
    // `at` never passes the end, so the subtraction cannot wrap; a tail under 8 bytes ends the
    // walk.
    for (; bytes.size() - at >= 8;) {
        uint64_t size = bigEndian(bytes, at, 4);
        size_t header = 8;
        // A size of 1 means the real size follows the type as 64 bits, making the header 16 bytes;
        // 0 means the box runs to the end.
        if (size == 1) {
            if (bytes.size() - at < 16) break;
            size = bigEndian(bytes, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        // A size below its header would wrap the body's length: 4 - 8, for example.
        if (size < header || size > bytes.size() - at) break;
        boxes.push_back({{reinterpret_cast<const char*>(bytes.data() + at + 4), 4}, bytes.subspan(at + header, size - header)});
        at += size;
    }
    if (whole) *whole = at == bytes.size();
    return boxes;
}

std::optional<Box> find(const std::vector<Box>& boxes, std::string_view type) {
    const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.type == type; });
    return found == boxes.end() ? std::nullopt : std::optional<Box>(*found);
}

/// Item number to item type, from 'iinf'; nothing when it cannot be read.
std::optional<std::map<uint32_t, std::string_view>> itemTypes(std::span<const uint8_t> iinf) {
    if (iinf.size() < 6) return std::nullopt;
    // The entry count is stepped over, not used: in version 0 the entries start at 4 + 2 = 6.
    const size_t countWidth = iinf[0] == 0 ? 2 : 4;
    if (iinf.size() < 4 + countWidth) return std::nullopt;
    std::map<uint32_t, std::string_view> types;
    for (const Box& entry : boxesIn(iinf.subspan(4 + countWidth))) {
        if (entry.type != "infe" || entry.body.size() < 4) continue;
        const uint8_t version = entry.body[0];
        if (version < 2) continue;  // no item types before version 2
        const size_t idWidth = version == 2 ? 2 : 4;
        // In version 2 the type starts at 4 + 2 + 2 = 8, so an entry needs 12 bytes; a shorter one
        // voids the whole table.
        if (entry.body.size() < 4 + idWidth + 2 + 4) return std::nullopt;
        const uint32_t id = uint32_t(bigEndian(entry.body, 4, idWidth));
        types[id] = {reinterpret_cast<const char*>(entry.body.data() + 4 + idWidth + 2), 4};
    }
    return types;
}

}  // namespace

Status checkHeifDerivations(std::span<const uint8_t> bytes, const std::string& name) {
    const auto top = boxesIn(bytes);
    const auto meta = find(top, "meta");
    if (!meta || meta->body.size() < 4) return {};
    // 'meta' has 4 bytes of version and flags before its child boxes.
    const auto inside = boxesIn(meta->body.subspan(4));
    const auto iinf = find(inside, "iinf");
    const auto iref = find(inside, "iref");
    if (!iinf || !iref || iref->body.size() < 4) return {};
    const auto types = itemTypes(iinf->body);
    if (!types) return {};
    static constexpr std::array<std::string_view, 5> pictures = {"hvc1", "av01", "grid", "iden", "iovl"};
    const auto isPicture = [&](uint32_t item) {
        const auto found = types->find(item);
        return found != types->end() && std::find(pictures.begin(), pictures.end(), found->second) != pictures.end();
    };
    const bool derives = std::any_of(types->begin(), types->end(), [](const auto& item) {
        return item.second == "grid" || item.second == "iden" || item.second == "iovl";
    });
    if (!derives) return {};
    // libheif reads references that do not add up in its own way; with a
    // derived picture to decode, only references that add up are taken.
    const Status unreadable = Status::failure(name + ": damaged HEIF (its item references cannot be read)");
    const size_t idWidth = iref->body[0] == 0 ? 2 : 4;
    bool whole = false;
    const auto references = boxesIn(iref->body.subspan(4), &whole);
    if (!whole) return unreadable;
    for (const Box& reference : references) {
        const auto body = reference.body;
        if (body.size() < idWidth + 2) return unreadable;
        const size_t count = bigEndian(body, idWidth, 2);
        // The length must match exactly: three 2-byte ids need 2 + 2 + 6 = 10 bytes. This holds
        // for references of every type, though only 'dimg' has its targets checked.
        if (body.size() != idWidth + 2 + count * idWidth) return unreadable;
        if (reference.type != "dimg") continue;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t source = uint32_t(bigEndian(body, idWidth + 2 + i * idWidth, idWidth));
            // An id that 'iinf' does not list fails here too.
            if (!isPicture(source))
                return Status::failure(name + ": damaged HEIF (a derived picture is made of item " + std::to_string(source) +
                                       ", which is not a picture)");
        }
    }
    return {};
}

}  // namespace brimlux::imaging::codec
