// SPDX-License-Identifier: MIT
#include "platform/imaging/text/DisplayText.h"

#include <cstdio>

namespace brimlux::imaging {

namespace {

/// The length of the valid UTF-8 sequence at `at` and its code point; 0 when malformed.
int decodeOne(std::string_view text, size_t at, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length. A continuation byte (0x80 to 0xBF) matches no
    // pattern and gives 0, so a sequence cannot start in its middle.
    const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + size_t(length) > text.size()) return 0;
    cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < length; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[at + size_t(k)]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 80 A6 goes 0x2, 0x80, 0x2026.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. It rejects overlong
    // forms: C0 AF decodes to 0x2F, which is below the 0x80 that two bytes require.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

/// Control characters, and the marks that reorder or hide the text around them.
bool isHidden(char32_t cp) {
    // Tab and newline count as hidden too. escapeForTerminal therefore escapes them, while
    // cleanForDisplay turns them into spaces before its own check of these ranges.
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

}  // namespace

std::string escapeForTerminal(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const int length = decodeOne(text, i, cp);
        if (length == 0) {  // a byte that is not UTF-8
            // Only one byte is consumed, so decoding resumes at the next one and a valid character
            // right after a broken lead byte survives.
            const unsigned char c = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (isHidden(cp)) {
            char escaped[16];
            if (cp < 0x80)
                std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(cp));
            else
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(cp));
            out += escaped;
            i += size_t(length);
        } else {
            out.append(text, i, size_t(length));
            i += size_t(length);
        }
    }
    return out;
}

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
            // A space is only noted here and written once a visible character follows. Leading
            // spaces are dropped because `out` is still empty, and trailing ones because nothing
            // follows them.
            pendingSpace = !out.empty();
            continue;
        }
        // Control characters, and the marks that reorder or hide the text around them.
        const bool hidden = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
                            (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
        // `pendingSpace` is left as it is, so spaces on both sides of a hidden character still
        // merge into one.
        if (hidden) continue;
        // The check runs only when another visible character is waiting, so text that fits exactly
        // gets no ellipsis. With a limit of 3, "abc" stays whole, "abcd" becomes "abc…", and "ab
        // c" becomes "ab…" since the space counts. The ellipsis comes on top of the limit.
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
