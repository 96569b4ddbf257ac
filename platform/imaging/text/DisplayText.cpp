// SPDX-License-Identifier: MIT
#include "DisplayText.h"

namespace brimlux::imaging {

std::string cleanForDisplay(std::string_view text, size_t maxCharacters) {
    std::string out;
    size_t characters = 0;
    bool pendingSpace = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Decode one UTF-8 sequence; anything malformed is dropped a byte at a time.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (!valid) {
            ++i;
            continue;
        }
        const std::string_view bytes = text.substr(i, size_t(length));
        i += size_t(length);
        if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0) {
            pendingSpace = !out.empty();
            continue;
        }
        // Control characters, and the marks that reorder or hide the text around them.
        const bool hidden = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
                            (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
        if (hidden) continue;
        if (characters + (pendingSpace ? 1 : 0) >= maxCharacters) {
            out += "\xE2\x80\xA6";  // …
            return out;
        }
        if (pendingSpace) {
            out += ' ';
            ++characters;
            pendingSpace = false;
        }
        out += bytes;
        ++characters;
    }
    return out;
}

}  // namespace brimlux::imaging
