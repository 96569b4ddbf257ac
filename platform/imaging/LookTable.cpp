// SPDX-License-Identifier: MIT
#include "platform/imaging/LookTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/imaging/text/DisplayText.h"

namespace brimlux::imaging {

namespace {

constexpr int kMax1DSize = 65536;
/// The fewest entries a side an exact part of a large Hald image may keep:
/// the built-in looks' own cubes are 64 a side.
constexpr int kLeastExactLattice = 64;

using Rgb = std::array<float, 3>;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view nextToken(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && isSpace(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !isSpace(rest[j])) ++j;
    const std::string_view token = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return token;
}

/// The shown form of a token in a message: cut and cleaned, since it comes from the file.
std::string quoted(std::string_view token) { return "'" + cleanForDisplay(token, 24) + "'"; }

enum class Parsed { ok, notANumber, notFinite };

/// For a number from_chars found out of a float's range: whether it is out
/// by being tiny (a number that rounds to zero) rather than huge. Its size is
/// told by the place of its first significant digit and its exponent.
bool underflows(std::string_view number) {
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
    const size_t e = number.find_first_of("eE");
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (ec == std::errc::result_out_of_range) exponent = digits.starts_with('-') ? -(1L << 40) : (1L << 40);
    }
    const std::string_view mantissa = number.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    const long lead = first < point ? long(point - first - 1) : -long(first - point);
    return exponent + lead < 0;
}

Parsed parseFloat(std::string_view token, float& out) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, out);
    if (ec == std::errc::result_out_of_range && ptr == end && underflows(token)) {
        out = token.starts_with('-') ? -0.f : 0.f;
        return Parsed::ok;
    }
    if (ec == std::errc::result_out_of_range) return Parsed::notFinite;
    if (ec != std::errc() || ptr != end || token.empty()) return Parsed::notANumber;
    return std::isfinite(out) ? Parsed::ok : Parsed::notFinite;
}

/// Trilinear resampling of `source` (RGBA floats over the unit cube, or any
/// CubeData) onto an m³ lattice, each lattice coordinate first mapped by `toSource`.
template <class Map>
Data resample(const CubeData& source, int m, Map toSource) {
    auto bytes = std::make_shared<ByteBuffer>(size_t(m) * m * m * 4 * sizeof(float));
    float* out = reinterpret_cast<float*>(bytes->data());
    const float step = 1.f / float(m - 1);
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r, out += 4) {
                const Rgb u = toSource(Rgb{float(r) * step, float(g) * step, float(b) * step});
                source.sampleInto(u[0], u[1], u[2], out);
            }
    return bytes;
}

}  // namespace

std::shared_ptr<Filter> LookTable::cubeFilter() const {
    if (!data) return nullptr;
    auto filter = Filter::named("CIColorCube");
    filter->setValue("inputCubeDimension", double(dimension));
    filter->setValue("inputCubeData", data);
    return filter;
}

Result<LookTable> parseCubeText(std::string_view text, const std::string& name) {
    using R = Result<LookTable>;
    auto fail = [&](size_t line, const std::string& why) {
        return R::failure(name + ": " + (line ? "line " + std::to_string(line) + ": " : "") + why);
    };
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    LookTable table;
    int size3 = 0, size1 = 0;
    size_t sizeLine = 0, domainLine = 0;
    Rgb domainMin{0, 0, 0}, domainMax{1, 1, 1};
    size_t expected = 0, rows = 0;
    // The rows of a 3D table go straight into the cube's entries, those of a
    // 1D table into `values` (three a row).
    std::shared_ptr<ByteBuffer> direct;
    float* entry = nullptr;
    std::vector<float> values;
    bool headerDone = false;

    auto checkDomain = [&]() -> std::string {
        static const char* channel[] = {"red", "green", "blue"};
        for (int c = 0; c < 3; ++c)
            if (!(domainMin[c] < domainMax[c]))
                return "the domain of " + std::string(channel[c]) + " is empty: DOMAIN_MIN " + std::to_string(domainMin[c]) +
                       " is not below DOMAIN_MAX " + std::to_string(domainMax[c]);
        return {};
    };
    auto readNumbers = [&](std::string_view rest, float* out, int count, const char* what) -> std::string {
        int found = 0;
        for (std::string_view token = nextToken(rest); !token.empty(); token = nextToken(rest), ++found) {
            if (found >= count) continue;
            switch (parseFloat(token, out[found])) {
                case Parsed::ok: break;
                case Parsed::notANumber: return quoted(token) + " is not a number";
                case Parsed::notFinite: return quoted(token) + " is not a finite number";
            }
        }
        if (found != count)
            return std::string(what) + " needs " + std::to_string(count) + " numbers, found " + std::to_string(found);
        return {};
    };

    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++lineNo;

        size_t first = 0;
        while (first < line.size() && isSpace(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;
        line.remove_prefix(first);
        const char c = line.front();
        // "nan" and "inf" begin rows too: they are refused as values, not skipped as keywords.
        std::string_view firstWord = line;
        float unused;
        const bool row = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ||
                         parseFloat(nextToken(firstWord), unused) != Parsed::notANumber;

        if (!row) {
            std::string_view rest = line;
            const std::string_view keyword = nextToken(rest);
            if (headerDone) return fail(lineNo, quoted(keyword) + " after the table's rows");
            if (keyword == "TITLE") {
                std::string_view t = rest;
                while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
                while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
                if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
                table.title = cleanForDisplay(t);
            } else if (keyword == "LUT_3D_SIZE" || keyword == "LUT_1D_SIZE") {
                const bool is3D = keyword == "LUT_3D_SIZE";
                if (size3 || size1)
                    return fail(lineNo, "a second table size (the first is on line " + std::to_string(sizeLine) + ")");
                const std::string_view token = nextToken(rest);
                int n = 0;
                const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), n);
                if (token.empty() || ec == std::errc::invalid_argument || ptr != token.data() + token.size() ||
                    !nextToken(rest).empty())
                    return fail(lineNo,
                                std::string(keyword) + " needs one whole number, not " + quoted(line.substr(keyword.size())));
                const int largest = is3D ? CubeData::kMaxDimension : kMax1DSize;
                if (ec == std::errc::result_out_of_range || n < 2 || n > largest)
                    return fail(lineNo, std::string(keyword) + " " + cleanForDisplay(token, 24) + " is outside 2 to " +
                                            std::to_string(largest));
                (is3D ? size3 : size1) = n;
                sizeLine = lineNo;
                expected = is3D ? size_t(n) * n * n : size_t(n);
            } else if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
                Rgb& target = keyword == "DOMAIN_MIN" ? domainMin : domainMax;
                if (auto why = readNumbers(rest, target.data(), 3, keyword == "DOMAIN_MIN" ? "DOMAIN_MIN" : "DOMAIN_MAX");
                    !why.empty())
                    return fail(lineNo, why);
                domainLine = lineNo;
            } else if (keyword == "LUT_3D_INPUT_RANGE" || keyword == "LUT_1D_INPUT_RANGE") {
                // The same domain for all three channels, as some grading tools write it.
                float range[2];
                if (auto why = readNumbers(rest, range, 2, "an input range"); !why.empty()) return fail(lineNo, why);
                domainMin.fill(range[0]);
                domainMax.fill(range[1]);
                domainLine = lineNo;
            }
            // Other keywords belong to other tools and change nothing here.
            continue;
        }

        if (!headerDone) {
            if (!expected) return fail(lineNo, "a table row before the LUT_3D_SIZE or LUT_1D_SIZE line");
            if (auto why = checkDomain(); !why.empty()) return fail(domainLine, why);
            headerDone = true;
            if (size3) {
                direct = std::make_shared<ByteBuffer>(expected * 4 * sizeof(float));
                entry = reinterpret_cast<float*>(direct->data());
            } else {
                values.resize(expected * 3);
                entry = values.data();
            }
        }
        if (rows == expected)
            return fail(lineNo, "more rows than the " + std::to_string(expected) + " that " +
                                    (size3 ? "LUT_3D_SIZE " + std::to_string(size3) : "LUT_1D_SIZE " + std::to_string(size1)) +
                                    " gives");
        if (auto why = readNumbers(line, entry, 3, "a table row"); !why.empty()) return fail(lineNo, why);
        if (direct) {
            entry[3] = 1.f;
            entry += 4;
        } else {
            entry += 3;
        }
        ++rows;
    }

    if (!expected) return fail(0, "no LUT_3D_SIZE or LUT_1D_SIZE line; not a .cube table");
    if (rows != expected)
        return fail(lineNo, "the table ends after " + std::to_string(rows) + " of the " + std::to_string(expected) + " rows " +
                                (size3 ? "LUT_3D_SIZE " + std::to_string(size3) : "LUT_1D_SIZE " + std::to_string(size1)) +
                                " gives");

    if (size3 && domainMin == Rgb{0, 0, 0} && domainMax == Rgb{1, 1, 1}) {
        table.dimension = size3;
        table.data = std::move(direct);
        return table;
    }

    // The input of "CIColorCube" runs over [0, 1]; map it into the file's domain.
    auto toDomain = [&](Rgb x) {
        for (int c = 0; c < 3; ++c) x[c] = (x[c] - domainMin[c]) / (domainMax[c] - domainMin[c]);
        return x;
    };
    if (size1) {
        // Outside its domain a curve is held at its ends: the lattice must be
        // fine enough to bend there, which a table's own few points are not
        // (two rows over [0, 0.5] would make a straight line over [0, 1]).
        const bool wholeDomain = domainMin == Rgb{0, 0, 0} && domainMax == Rgb{1, 1, 1};
        const int m = std::min(wholeDomain ? size1 : std::max(size1, 33), CubeData::kMaxDimension);
        // Each curve at the cube's lattice, linearly between the file's points.
        std::vector<float> curve(size_t(m) * 3);
        for (int i = 0; i < m; ++i) {
            const Rgb u = toDomain(Rgb{float(i) / float(m - 1), float(i) / float(m - 1), float(i) / float(m - 1)});
            for (int c = 0; c < 3; ++c) {
                const float p = std::clamp(u[c], 0.f, 1.f) * float(size1 - 1);
                const int i0 = std::min(int(p), size1 - 2);
                const float f = p - float(i0);
                const float a = values[size_t(i0) * 3 + c], b = values[size_t(i0 + 1) * 3 + c];
                curve[size_t(i) * 3 + c] = a + (b - a) * f;
            }
        }
        auto bytes = std::make_shared<ByteBuffer>(size_t(m) * m * m * 4 * sizeof(float));
        float* out = reinterpret_cast<float*>(bytes->data());
        for (int b = 0; b < m; ++b)
            for (int g = 0; g < m; ++g)
                for (int r = 0; r < m; ++r, out += 4) {
                    out[0] = curve[size_t(r) * 3];
                    out[1] = curve[size_t(g) * 3 + 1];
                    out[2] = curve[size_t(b) * 3 + 2];
                    out[3] = 1.f;
                }
        table.dimension = m;
        table.data = std::move(bytes);
        return table;
    }

    auto source = CubeData::fromData(size3, std::move(direct));
    if (!source) return R::failure(name + ": " + source.error());
    const int m = std::min(2 * size3 - 1, CubeData::kMaxDimension);
    table.dimension = m;
    table.data = resample(**source, m, toDomain);
    return table;
}

int haldLevel(const Bitmap& image) {
    if (image.width() != image.height()) return 0;
    for (int level = 2; level <= 16; ++level)
        if (level * level * level == image.width()) return level;
    return 0;
}

Result<LookTable> cubeFromHald(const Bitmap& image, const std::string& name) {
    using R = Result<LookTable>;
    const int level = haldLevel(image);
    if (!level)
        return R::failure(name + ": is " + std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                          " pixels; a Hald image is square, its side the cube of its level from 2 to 16 "
                          "(8, 27, 64, 125, ... 4096 pixels)");
    const int n = level * level;
    // Pixels in reading order are the entries in table order (red fastest), and
    // our bitmaps are unpadded 8-bit premultiplied RGBA: the pixels are the table.
    const size_t size = size_t(n) * n * n * 4;
    LookTable table;
    if (n <= CubeData::kMaxDimension) {
        auto bytes = std::make_shared<ByteBuffer>(size);
        std::memcpy(bytes->data(), image.data(), size);
        table.dimension = n;
        table.data = std::move(bytes);
        return table;
    }
    // Larger than any cube rendered. Where every k-th entry along each axis
    // makes a lattice of its own (levels 13 to 16: 85, 66, 113 and 86 entries
    // a side), that lattice is taken as it is: the image's own bytes, exact,
    // a quarter of floats' size. Otherwise (level 12) the entries are looked up
    // in place and resampled into the largest cube there is.
    int m = 0;
    for (int d = CubeData::kMaxDimension - 1; d >= 1 && !m; --d)
        if ((n - 1) % d == 0) m = d + 1;
    if (m >= kLeastExactLattice) {
        const size_t stride = size_t(n - 1) / size_t(m - 1);
        auto bytes = std::make_shared<ByteBuffer>(size_t(m) * m * m * 4);
        uint8_t* out = bytes->data();
        for (int b = 0; b < m; ++b)
            for (int g = 0; g < m; ++g)
                for (int r = 0; r < m; ++r, out += 4)
                    std::memcpy(out, image.data() + ((size_t(b) * n + size_t(g)) * n + size_t(r)) * stride * 4, 4);
        table.dimension = m;
        table.data = std::move(bytes);
        return table;
    }
    CubeData source;
    source.dimension = n;
    source.rgba8 = std::span<const uint8_t>(image.data(), size);
    table.dimension = CubeData::kMaxDimension;
    table.data = resample(source, table.dimension, [](Rgb x) { return x; });
    return table;
}

}  // namespace brimlux::imaging
