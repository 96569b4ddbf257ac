// SPDX-License-Identifier: MIT
// People's own looks: .cube text, Hald images, our lookup images, and the
// folder they are kept in.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "engine/LookFiles.h"
#include "engine/LookStore.h"
#include "platform/foundation/ApplicationFolders.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/LookTable.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/text/DisplayText.h"
#include "tests/imaging/codec/ColourFixtures.h"
#include "tests/imaging/codec/PngFixtures.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::engine {
namespace {

using namespace imaging;
using test::Rgba;
using Rgb = std::array<float, 3>;
using Look = std::function<Rgb(float, float, float)>;

/// The text of a .cube table of size n holding `look` at each lattice point.
std::string cubeText(int n, const Look& look, const std::string& header = "") {
    std::ostringstream text;
    text << header << "LUT_3D_SIZE " << n << "\n";
    // Nine significant digits bring any float back exactly, so the text itself adds no error to a
    // table.
    text.precision(9);
    // Red changes fastest and blue slowest, the row order of a .cube file; swapping loops would
    // swap channels. The size must be at least 2, since the coordinates divide by n - 1.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const Rgb o = look(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
                text << o[0] << ' ' << o[1] << ' ' << o[2] << '\n';
            }
    return text.str();
}

CubeDataPtr cubeOf(const LookTable& table) {
    auto cube = CubeData::fromData(table.dimension, table.data);
    // Googletest's ASSERT macros cannot be used in a function that returns a value, so a failure
    // is recorded here and the caller gets null, which it has to check before sampling.
    EXPECT_TRUE(cube) << cube.error();
    return cube ? cube.value() : nullptr;
}

LookTable parsed(const std::string& text) {
    auto table = parseCubeText(text, "look.cube");
    EXPECT_TRUE(table) << table.error();
    // After a failed parse the caller gets a table without data and has to check that before
    // rendering.
    return table ? table.value() : LookTable{};
}

BitmapPtr rendered(const LookTable& table, const BitmapPtr& photo) {
    ContextOptions options;
    // The table is meant to act on the photo's own byte values. With a conversion to another space
    // and back, an identity table could not be expected to return each byte unchanged.
    options.workingSpace = WorkingSpace::deviceRGB;
    const Context context(options);
    const Image input = Image::fromBitmap(photo);
    return context.createBitmap(table.cubeFilter()->outputImage(input), input.extent());
}

// Clamps before narrowing, as 1.2 would give 306 and wrap to 50 in a byte. Rounds to nearest, so
// 0.5 becomes 128.
uint8_t byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

TEST(CubeText, IdentityTablesOfEverySortGiveTheIdentity) {
    const Look identity = [](float r, float g, float b) { return Rgb{r, g, b}; };
    // Over a wider domain the rows hold the domain's own coordinates.
    const Look wide = [](float r, float g, float b) { return Rgb{r * 2 - 0.5f, g * 2 - 0.5f, b * 2 - 0.5f}; };
    // cubeText writes only 3D tables, so the 1D one is written here. The stream's default six
    // digits are far finer than one byte level.
    std::ostringstream oneD;
    oneD << "LUT_1D_SIZE 256\n";
    for (int i = 0; i < 256; ++i) oneD << i / 255.0 << ' ' << i / 255.0 << ' ' << i / 255.0 << '\n';
    // In the domain case nine entries run from -0.5 to 1.5 in steps of 0.25. A photo value of 0
    // falls on entry 2 and a value of 1 on entry 6, so only the middle of that table is read.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"2", cubeText(2, identity)},
        {"17", cubeText(17, identity)},
        {"33", cubeText(33, identity)},
        {"65, beyond the built-in looks' 64", cubeText(65, identity)},
        {"domain -0.5 to 1.5", cubeText(9, wide, "DOMAIN_MIN -0.5 -0.5 -0.5\nDOMAIN_MAX 1.5 1.5 1.5\n")},
        {"1D", oneD.str()},
    };
    const BitmapPtr photo = test::photoLike(61, 37);
    for (const auto& c : cases) {
        const LookTable table = parsed(c.text);
        ASSERT_TRUE(table.data) << c.what;
        const BitmapPtr out = rendered(table, photo);
        ASSERT_TRUE(out) << c.what;
        // No tolerance: whatever the size, sort or domain of the table, interpolation has to land
        // on the same byte.
        EXPECT_EQ(test::maxDifference(*out, *photo), 0) << c.what;
    }
    EXPECT_EQ(parsed(cubeText(65, identity)).dimension, 65) << "used at its own size";
}

TEST(CubeText, TablesMapTheirInputsAsWritten) {
    // Red and blue trade places, so a reader that took the rows in the wrong order would show.
    const LookTable swap = parsed(cubeText(3, [](float r, float g, float b) { return Rgb{b, g, r}; }));
    const LookTable curves = parsed(
        "# gamma on red, inverted green, blue fixed\n"
        "LUT_1D_SIZE 3\n0 1 0.5\n0.25 0.5 0.5\n1 0 0.5\n");
    // Rows over [0, 2]: an input x sits at x / 2 of the table.
    const LookTable halved = parsed(
        "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 2\n"
        "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    // Two rows over [0, 0.5]: doubled up to 0.5, held at 1 beyond.
    const LookTable doubled = parsed("DOMAIN_MAX 0.5 0.5 0.5\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    // Between two rows the value is interpolated: red 0.75 in the curves is halfway from 0.25 to
    // 1, giving 0.625. With the domain ending at 2, input 0.5 reads the table at 0.25. With it
    // ending at 0.5, input 0.25 reads at 0.5, and 0.75 is past the end and gives the last row.
    const struct {
        const char* what;
        const LookTable& table;
        Rgb in, out;
    } cases[] = {
        {"1D of two rows over half the domain", doubled, {0.25f, 0.1f, 0.75f}, {0.5f, 0.2f, 1}},
        {"swap", swap, {0.2f, 0.4f, 0.9f}, {0.9f, 0.4f, 0.2f}},
        {"swap", swap, {1, 0, 0.5f}, {0.5f, 0, 1}},
        {"1D at its points", curves, {0.5f, 0.5f, 0}, {0.25f, 0.5f, 0.5f}},
        {"1D between them", curves, {0.75f, 0.25f, 1}, {0.625f, 0.75f, 0.5f}},
        {"domain", halved, {0.5f, 1, 0.2f}, {0.25f, 0.5f, 0.1f}},
    };
    for (const auto& c : cases) {
        const CubeDataPtr cube = cubeOf(c.table);
        ASSERT_TRUE(cube) << c.what;
        // Sampling the cube directly avoids the rounding to bytes of a render, which allows the
        // tight tolerance.
        const auto o = cube->sample(c.in[0], c.in[1], c.in[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[size_t(k)], c.out[size_t(k)], 1e-5f) << c.what << " channel " << k;
        EXPECT_EQ(o[3], 1.f) << c.what;
    }
    const Look identity = [](float r, float g, float b) { return Rgb{r, g, b}; };
    // The escape character is dropped, its printable tail stays, and the run of spaces and tab
    // becomes one space.
    EXPECT_EQ(parsed(cubeText(2, identity, "TITLE \"Warm\x1b[2J \t film\"\n")).title, "Warm[2J film");
}

TEST(CubeText, NumbersTooSmallForAFloatAreZero) {
    // This is 1e-61 written without an exponent, so smallness has to be recognised from the digits
    // as well.
    const std::string tiny = "0." + std::string(60, '0') + "1";
    // The smallest positive float is about 1.4e-45. 1e-400 is too small even for a double, and the
    // longest exponent does not fit a 64-bit integer, yet each is a valid number that rounds to
    // zero, not an error.
    const LookTable table = parsed("LUT_1D_SIZE 2\n1e-400 -1e-50 " + tiny + "\n1 1e-99999999999999999999 +2E-46\n");
    const CubeDataPtr cube = cubeOf(table);
    ASSERT_TRUE(cube);
    // 0 and 1 hit the two rows exactly, so nothing is interpolated. A negative zero compares equal
    // to zero.
    const auto low = cube->sample(0, 0, 0), high = cube->sample(1, 1, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(low[size_t(k)], 0.f) << k;
    EXPECT_EQ(high[0], 1.f);
    EXPECT_EQ(high[1], 0.f);
    EXPECT_EQ(high[2], 0.f);
}

TEST(CubeText, MalformedTablesAreRefusedWithLineAndReason) {
    // A complete table of size 2, for the cases whose fault lies somewhere other than in the rows.
    const std::string rows8 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "look.cube: no LUT_3D_SIZE or LUT_1D_SIZE line"},
        {"# only a comment\nTITLE \"x\"\n", "look.cube: no LUT_3D_SIZE"},
        {"LUT_3D_SIZE 2\n0 0 0\n1 0 0\n", "look.cube: line 3: the table ends after 2 of the 8 rows"},
        {"LUT_3D_SIZE 2\n" + rows8 + "0.5 0.5 0.5\n", "look.cube: line 10: more rows than the 8"},
        {"LUT_3D_SIZE 2\n0 0 0\n1 0.5x 0\n", "look.cube: line 3: '0.5x' is not a number"},
        {"LUT_3D_SIZE 2\n0 0 nan\n", "look.cube: line 2: 'nan' is not a finite number"},
        {"LUT_3D_SIZE 2\nNaN 0 0\n", "look.cube: line 2: 'NaN' is not a finite number"},
        {"LUT_3D_SIZE 2\n0 0 0\ninf 0 0\n", "look.cube: line 3: 'inf' is not a finite number"},
        {"LUT_3D_SIZE 2\n0 -inf 0\n", "line 2: '-inf' is not a finite number"},
        {"LUT_3D_SIZE 2\n0 1e99 0\n", "line 2: '1e99' is not a finite number"},
        {"LUT_3D_SIZE 2\n0 -0.000001e45 0\n", "line 2: '-0.000001e45' is not a finite number"},
        {"LUT_3D_SIZE 2\r\n0 0\r\n", "look.cube: line 2: a table row needs 3 numbers, found 2"},
        {"LUT_3D_SIZE 2\n0 0 0 0\n", "line 2: a table row needs 3 numbers, found 4"},
        {"LUT_3D_SIZE 129\n", "look.cube: line 1: LUT_3D_SIZE 129 is outside 2 to 128"},
        {"LUT_3D_SIZE 1\n0 0 0\n", "line 1: LUT_3D_SIZE 1 is outside 2 to 128"},
        {"LUT_3D_SIZE 4294967296\n", "line 1: LUT_3D_SIZE 4294967296 is outside 2 to 128"},
        {"LUT_1D_SIZE 65537\n", "line 1: LUT_1D_SIZE 65537 is outside 2 to 65536"},
        {"LUT_3D_SIZE 2.5\n", "line 1: LUT_3D_SIZE needs one whole number"},
        {"LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n", "line 2: a second table size (the first is on line 1)"},
        {"0 0 0\nLUT_3D_SIZE 2\n", "line 1: a table row before the LUT_3D_SIZE or LUT_1D_SIZE line"},
        {"DOMAIN_MIN 0 0 1\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n" + rows8, "line 2: the domain of blue is empty"},
        {"DOMAIN_MAX 1 0.5\nLUT_3D_SIZE 2\n", "line 1: DOMAIN_MAX needs 3 numbers, found 2"},
        {"LUT_3D_SIZE 2\n" + rows8.substr(0, 12) + "TITLE \"late\"\n", "line 4: 'TITLE' after the table's rows"},
    };
    for (const auto& c : cases) {
        auto table = parseCubeText(c.text, "look.cube");
        ASSERT_FALSE(table) << c.text;
        // The expected texts are parts of the message, so some cases leave out the file name or
        // the end.
        EXPECT_NE(table.error().find(c.message), std::string::npos) << table.error() << "\nwanted: " << c.message;
    }
}

/// A smooth look with a little of everything a trilinear table meets: curves,
/// channel mixing and cross terms.
Rgb gentleLook(float r, float g, float b) {
    // For inputs from 0 to 1 the results stay within 0.05 to 1, so byte() has nothing to clamp and
    // the images hold the same look as the text, apart from rounding.
    return {0.05f + 0.8f * r + 0.15f * g * b - 0.1f * r * (1 - r), 0.1f + 0.7f * b + 0.2f * g, 0.9f - 0.5f * r * g + 0.05f * b};
}

// Takes lattice indices from 0 to n - 1, not colour bytes: with n = 64, index 63 stands for 1.0.
Rgba gentleByte(int r, int g, int b, int n) {
    const Rgb o = gentleLook(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
    return {byte(o[0]), byte(o[1]), byte(o[2]), 255};
}

std::vector<uint8_t> png(const BitmapPtr& image) {
    auto bytes = encodePng(*image);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? bytes.value() : std::vector<uint8_t>{};
}

TEST(LookImages, OneLookAsCubeHaldAndLookupImageRendersWithinOneLevel) {
    // Both images are 512 x 512: the reader has to tell the two layouts apart.
    const BitmapPtr hald = test::makeBitmap(512, 512, [](int x, int y) {
        // A Hald image is one run of entries, row after row, with red fastest. Pixel (1, 8) is
        // entry 4097, that is red 1, green 0, blue 1.
        const int i = y * 512 + x;
        return gentleByte(i % 64, i / 64 % 64, i / 4096, 64);
    });
    // The lookup image is 8 x 8 tiles of 64 x 64 pixels, one tile per blue step, with red across
    // and green down. Pixel (70, 130) has red 6, green 2 and blue 8 * 2 + 1 = 17.
    const BitmapPtr lookupImage =
        test::makeBitmap(512, 512, [](int x, int y) { return gentleByte(x % 64, y % 64, 8 * (y / 64) + x / 64, 64); });
    const BitmapPtr smallHald = test::makeBitmap(64, 64, [](int x, int y) {
        // The 64 x 64 pixels are 4096 entries, exactly 16 to the third.
        const int i = y * 64 + x;
        return gentleByte(i % 16, i / 16 % 16, i / 256, 16);
    });
    // Both texts are temporaries that live until the statement ends, so the span is valid
    // throughout the call. The two calls produce equal text, which is why the size of one fits the
    // data of the other.
    auto fromCube = readLook(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cubeText(33, gentleLook).data()),
                                                      cubeText(33, gentleLook).size()),
                             "gentle.cube");
    auto fromHald = readLook(png(hald), "gentle-hald.png");
    auto fromLookupImage = readLook(png(lookupImage), "gentle-lut.png");
    auto fromSmallHald = readLook(png(smallHald), "gentle-hald4.png");
    ASSERT_TRUE(fromCube && fromHald && fromLookupImage && fromSmallHald)
        << fromCube.error() << fromHald.error() << fromLookupImage.error() << fromSmallHald.error();
    // The dimension follows from the side: 64 is 4 to the third, so the level is 4 and the cube
    // has 4 x 4 = 16 entries a side.
    EXPECT_EQ(fromSmallHald->dimension, 16);
    // A profile in the file (an editor tags what it saves) must not convert the table's numbers.
    auto tagged = readLook(testing::pngTagged(*hald, testing::rgbProfile(testing::displayP3)), "gentle-p3.png");
    ASSERT_TRUE(tagged) << tagged.error();
    EXPECT_TRUE(std::equal(tagged->data->data(), tagged->data->data() + tagged->data->size(), fromHald->data->data()));

    const BitmapPtr photo = test::photoLike(97, 53);
    const BitmapPtr reference = rendered(*fromCube, photo);
    ASSERT_TRUE(reference);
    for (const auto* other : {&fromHald, &fromLookupImage, &fromSmallHald}) {
        const BitmapPtr out = rendered(other->value(), photo);
        ASSERT_TRUE(out);
        // The images store entries rounded to bytes, and the lattices differ in size, so one level
        // of difference is allowed.
        EXPECT_LE(test::maxDifference(*out, *reference), 1) << other->value().dimension;
    }
}

TEST(LookImages, AHaldBeyondTheLargestCubeKeepsAnExactPartOfItselfInBytes) {
    auto fromCube = readLook(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cubeText(33, gentleLook).data()),
                                                      cubeText(33, gentleLook).size()),
                             "gentle.cube");
    ASSERT_TRUE(fromCube);
    const BitmapPtr photo = test::photoLike(97, 53);
    const BitmapPtr reference = rendered(*fromCube, photo);
    ASSERT_TRUE(reference);
    struct Case {
        int level, dimension;
        size_t entryBytes;
    };
    // Level 16: every third of its 256 entries a side is a lattice of 86, kept
    // as the image's bytes. Level 12's 144 have no such part: resampled.
    for (const Case& c : {Case{16, 86, 4}, Case{12, 128, 16}}) {
        SCOPED_TRACE(c.level);
        // A Hald image of level L holds L² entries a side in a picture L³ pixels wide: level 16
        // gives 256 and 4096, level 12 gives 144 and 1728.
        const int n = c.level * c.level, side = n * c.level;
        const BitmapPtr hald = test::makeBitmap(side, side, [&](int x, int y) {
            const size_t i = size_t(y) * size_t(side) + size_t(x);
            return gentleByte(int(i % size_t(n)), int(i / size_t(n) % size_t(n)), int(i / size_t(n * n)), n);
        });
        auto table = cubeFromHald(*hald, "big-hald.png");
        ASSERT_TRUE(table) << table.error();
        EXPECT_EQ(table->dimension, c.dimension);
        // Bytes take 4 per entry and floats 16, so level 16 needs 86³ x 4 = 2544224 bytes and
        // level 12 needs 128³ x 16 = 33554432.
        EXPECT_EQ(table->data->size(), size_t(c.dimension) * size_t(c.dimension) * size_t(c.dimension) * c.entryBytes);
        const BitmapPtr out = rendered(*table, photo);
        ASSERT_TRUE(out);
        EXPECT_LE(test::maxDifference(*out, *reference), 1);
    }
}

TEST(LookImages, PicturesOfOtherSizesAreRefusedBeforeDecoding) {
    // 100 is no third power, 512 x 256 has a usable width but is not square, and 27 x 64 has two
    // third powers that differ.
    const struct {
        int w, h;
        std::string message;
    } cases[] = {
        {100, 100, "look.png: is 100 x 100 pixels; a look image is a Hald image"},
        {512, 256, "look.png: is 512 x 256 pixels"},
        {27, 64, "look.png: is 27 x 64 pixels"},
    };
    for (const auto& c : cases) {
        auto table = readLook(png(test::solid(c.w, c.h, {1, 2, 3, 255})), "look.png");
        ASSERT_FALSE(table) << c.w;
        EXPECT_NE(table.error().find(c.message), std::string::npos) << table.error();
    }
    // A level-16 Hald image holds a 256³ cube: every third entry a side is kept.
    const BitmapPtr big = test::makeBitmap(4096, 4096, [](int x, int y) {
        // An identity table: red is the entry's lowest eight bits, green the next eight and blue
        // the rest.
        const int i = y * 4096 + x;
        return Rgba{uint8_t(i % 256), uint8_t(i / 256 % 256), uint8_t(i / 65536), 255};
    });
    auto table = cubeFromHald(*big, "big.png");
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->dimension, 86);
    // 0.3 x 85 is 25.5, halfway between kept entries 25 and 26. These hold bytes 75 and 78, whose
    // mean of 76.5 is 0.3 of 255.
    const auto o = cubeOf(*table)->sample(0.3f, 0.6f, 0.9f);
    EXPECT_NEAR(o[0], 0.3f, 1e-4f);
    EXPECT_NEAR(o[1], 0.6f, 1e-4f);
    EXPECT_NEAR(o[2], 0.9f, 1e-4f);
}

TEST(DisplayText, NamesFromFilesAreMadeFitToShow) {
    // Only the control byte of an escape sequence goes; the printable rest stays. The override
    // case is written as two literals because the hex escape would otherwise take the "e" of
    // "evil" as another digit. Of 60 characters, 48 are kept and an ellipsis marks the cut.
    const struct {
        std::string in, out;
    } cases[] = {
        {"Portra 400", "Portra 400"},
        {"  Warm \t\n  film  ", "Warm film"},
        {"red\x1b[31mtext\x7f", "red[31mtext"},
        {"\xe2\x80\xae"
         "evil\xe2\x80\xac",
         "evil"},                  // right-to-left override and its end
        {"ok\xff\xfe\xc3", "ok"},  // not UTF-8
        {"\xc0\xaf", ""},          // an overlong '/'
        {"Caf\xc3\xa9 \xe6\x97\xa5", "Caf\xc3\xa9 \xe6\x97\xa5"},
        {std::string(60, 'x'), std::string(48, 'x') + "\xe2\x80\xa6"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanForDisplay(c.in), c.out) << c.in;
}

// Gives each test a store in a temporary folder of its own. The folder must be declared before the
// store, whose path is built from it; that order also destroys the store first.
class LookStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    LookStore store{dir.file("looks")};

    // Writes beside the store's folder, not into it, so these files are originals to add. Binary
    // mode keeps the bytes exact for later comparison.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Keeps the order of list(), so comparing the result checks the sorting too.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& look : store.list()) out.push_back(look.name);
        return out;
    }
};

TEST_F(LookStoreTest, AddKeepsACopyUnderACleanNameInsideTheFolder) {
    // The title looks like a path. It must not reach the look's name, which comes from the file
    // name when none is requested.
    const std::string text = cubeText(
        2,
        [](float r, float g, float b) {
            return Rgb{b, g, r};
        },
        "TITLE \"../../../etc/evil\"\n");
    const std::string original = write("swap.cube", text);
    // A name may hold slashes, dots and percent signs and is still shown as given; the checks
    // below require that its file lies directly in the store's folder. Only the control character
    // is removed.
    const struct {
        std::optional<std::string> requested;
        std::string name;
    } cases[] = {
        {std::nullopt, "swap"},   {"../../up", "../../up"},     {".hidden", ".hidden"},
        {"100% a/b", "100% a/b"}, {"bell\a here", "bell here"},
    };
    for (const auto& c : cases) {
        auto added = addLook(store, original, c.requested);
        ASSERT_TRUE(added) << added.error();
        EXPECT_EQ(added->name, c.name);
        EXPECT_EQ(std::filesystem::path(added->path).parent_path(), std::filesystem::path(store.folder()));
        EXPECT_EQ(*readWholeFile(added->path), text);
    }
    EXPECT_EQ(*readWholeFile(original), text) << "the original stays as it was";
    std::vector<std::string> everything;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        everything.push_back(entry.path().filename().string());
    // The walk takes in subfolders, so a temporary file left behind or a copy written elsewhere
    // under this directory would raise the count above seven.
    EXPECT_EQ(everything.size(), 1u + 1u + std::size(cases)) << "the folder, the original and one copy each";
    EXPECT_EQ(names(), (std::vector<std::string>{"../../up", ".hidden", "100% a/b", "bell here", "swap"}));
    ASSERT_TRUE(store.find("100% a/b"));
    // The path found for a name with a slash and a percent sign must lead to a file that can be
    // read.
    EXPECT_TRUE(readLookFile(store.find("100% a/b")->path));
}

TEST_F(LookStoreTest, TwoAddsOfOneNameCannotBothWin) {
    const std::string cube = write("dup.cube", cubeText(2, [](float r, float g, float b) { return Rgb{b, g, r}; }));
    // Written by the thread and read only after join, so it needs no lock.
    std::optional<Result<PersonalLook>> added;
    std::thread adder;
    {
        // Another process in the middle of its own add of "dup", as a PNG.
        auto held = store.exclusive();
        // Must come before the thread starts: an ASSERT leaves the test, and destroying a thread
        // that has not been joined ends the program.
        ASSERT_TRUE(held) << held.error();
        adder = std::thread([&] { added = addLook(store, cube); });
        // The temporary stream closes at the end of this statement, so the file is in place before
        // the block ends and `held` lets go.
        std::ofstream(store.pathFor("dup", ".png"), std::ios::binary) << "its copy";
    }
    // Joined outside the block, because the add can be waiting for the hold; joining while still
    // holding it could wait for ever.
    adder.join();
    ASSERT_TRUE(added);
    ASSERT_FALSE(*added);
    EXPECT_NE(added->error().find("already a look named 'dup'"), std::string::npos) << added->error();
    // The copy in the way is a .png and the refused one a .cube, so names must clash across
    // extensions.
    EXPECT_FALSE(std::filesystem::exists(store.pathFor("dup", ".cube")));
}

TEST_F(LookStoreTest, RefusedFilesAndNamesChangeNothing) {
    const std::string good = write("good.cube", cubeText(2, [](float r, float g, float b) { return Rgb{r, g, b}; }));
    const std::string bad = write("bad.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    // Adding this first is what makes the second case below a duplicate.
    ASSERT_TRUE(addLook(store, good));
    // Built-in names are refused in each form that picks a filter: as shown ("S7"), as a case name
    // ("L34") and with the "case:" prefix. A name of control characters and a space is empty once
    // cleaned.
    const struct {
        std::string file;
        std::optional<std::string> name;
        std::string message;
    } cases[] = {
        {bad, std::nullopt, "bad.cube: line 2: the table ends after 1 of the 8 rows"},
        {good, std::nullopt, "there is already a look named 'good'"},
        {good, "S7", "'S7' is the name of a built-in look"},
        {good, "L34", "'L34' is the name of a built-in look"},
        {good, "case:L5", "is the name of a built-in look"},
        {good, "\x01\x02 ", "has nothing left to show"},
        {dir.file("missing.cube"), std::nullopt, "missing.cube"},
    };
    for (const auto& c : cases) {
        auto added = addLook(store, c.file, c.name);
        ASSERT_FALSE(added) << c.message;
        EXPECT_NE(added.error().find(c.message), std::string::npos) << added.error();
    }
    EXPECT_EQ(names(), std::vector<std::string>{"good"});
    EXPECT_FALSE(store.remove("nothing"));
    EXPECT_TRUE(store.remove("good"));
    EXPECT_TRUE(names().empty());
    // Removing a look deletes the store's copy, never the file it was added from.
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(LookStoreTest, ListShowsLookFilesOnlyOncePerName) {
    std::filesystem::create_directories(store.folder());
    // The content is no valid look, so listing has to go by file names and must not parse the
    // files.
    for (const char* file : {"b.cube", "B.png", "a.CUBE", "b.png", ".tmp.cube", "notes.txt", "%2E%2E.cube"})
        std::ofstream(store.folder() + "/" + file) << "x";
    std::filesystem::create_directories(store.folder() + "/dir.cube");
    // b.cube and b.png share one name and appear once, while B stays separate from b. The
    // extension matches in either case and %2E%2E is decoded to "..". The dot file, the text file
    // and the directory are left out.
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "a", "B", "b"}));
    // A folder that does not exist is an empty store, not an error.
    EXPECT_TRUE(LookStore(dir.file("none")).list().empty());
}

TEST(LookStore, DataFolderIsTheApplications) {
    const char* saved[] = {std::getenv("BRIMLUX_DATA_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    // Copies, because setenv may invalidate the pointers getenv returned. From here on the old
    // pointers only tell whether a variable was set at all.
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    // The chosen folder wins and is used as it stands; the other two get the application's name
    // added. The last row shows that an empty variable counts as unset.
    const struct {
        const char *chosen, *xdg, *home;
        std::string folder;
    } cases[] = {
        {"/data/chosen", "/xdg", "/home/p", "/data/chosen"},
        {nullptr, "/xdg", "/home/p", "/xdg/brimlux"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/brimlux"},
        {"", "", "/home/q", "/home/q/.local/share/brimlux"},
    };
    // Null removes the variable, which differs from setting it to an empty string; the cases need
    // both.
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        set("BRIMLUX_DATA_DIR", c.chosen);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // These are EXPECTs so that a failure still reaches the lines below that restore the
        // environment for later tests.
        EXPECT_EQ(LookStore::applicationDataFolder(), c.folder);
        EXPECT_EQ(LookStore::applicationDataFolder(), foundation::applicationDataFolder().toStdString());
        EXPECT_EQ(LookStore::standard().folder(), c.folder + "/looks");
    }
    set("BRIMLUX_DATA_DIR", saved[0] ? keep[0].c_str() : nullptr);
    set("XDG_DATA_HOME", saved[1] ? keep[1].c_str() : nullptr);
    set("HOME", saved[2] ? keep[2].c_str() : nullptr);
}

}  // namespace
}  // namespace brimlux::engine
