// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <string>

#include "platform/imaging/Orientation.h"

namespace brimlux::imaging {
namespace {

/// The stored 3 x 2 picture
///     a b c
///     d e f
/// with each pixel's red channel holding its letter.
Bitmap letteredFixture() {
    Bitmap bitmap(3, 2);
    const char* letters = "abcdef";
    for (int i = 0; i < 6; ++i) {
        uint8_t* p = bitmap.pixel(i % 3, i / 3);
        p[0] = uint8_t(letters[i]), p[1] = uint8_t(i), p[2] = 0, p[3] = 255;
    }
    return bitmap;
}

/// Rows top to bottom, separated by '/'.
std::string lettersOf(const Bitmap& bitmap) {
    std::string text;
    for (int y = 0; y < bitmap.height(); ++y) {
        if (y) text += '/';
        for (int x = 0; x < bitmap.width(); ++x) text += char(bitmap.pixel(x, y)[0]);
    }
    return text;
}

TEST(Orientation, EveryExifValueTurnsThePictureUpright) {
    // Expected upright pictures from the EXIF definitions: e.g. for 6 the
    // stored top row is the visual right-hand side, and the stored left
    // column the visual top.
    struct Case {
        int exif;
        const char* upright;
    };
    const Case cases[] = {
        {1, "abc/def"},  {2, "cba/fed"},  {3, "fed/cba"},  {4, "def/abc"},
        {5, "ad/be/cf"}, {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"},
    };
    const Bitmap stored = letteredFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif);
        const Orientation o = orientationFromExif(c.exif);
        EXPECT_EQ(int(o), c.exif);
        const Bitmap upright = applyOrientation(stored, o);
        EXPECT_EQ(lettersOf(upright), c.upright);
        EXPECT_EQ(swapsDimensions(o), c.exif >= 5);
    }
}

TEST(Orientation, ValuesOutsideExifRangeCountAsUp) {
    for (int value : {0, 9, -1, 255}) EXPECT_EQ(orientationFromExif(value), Orientation::up) << value;
}

}  // namespace
}  // namespace brimlux::imaging
