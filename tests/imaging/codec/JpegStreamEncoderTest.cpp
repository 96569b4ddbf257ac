// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/JpegStreamEncoder.h"
#include "tests/imaging/codec/CodecTestSupport.h"

namespace brimlux::imaging {
namespace {

// One copy moves the whole band, which relies on rows lying back to back in both bitmaps at the
// same width. Nothing is checked: `first` + `count` must not exceed the source height.
Bitmap rows(const Bitmap& from, int first, int count) {
    Bitmap band(from.width(), count);
    std::copy(from.row(first), from.row(first) + band.byteSize(), band.data());
    return band;
}

TEST(JpegStreamEncoder, BandsMakeTheSamePictureAsOneEncodeWithMetadata) {
    const Bitmap picture = testing::gradientBitmap(203, 157);
    auto encoder = JpegStreamEncoder::start(203, 157, 92);
    ASSERT_TRUE(encoder) << encoder.error();
    // 157 rows go in as bands of 40, 40, 40 and 37, so the last one is short.
    for (int first = 0; first < 157; first += 40) ASSERT_TRUE((*encoder)->write(rows(picture, first, std::min(40, 157 - first))));
    PhotoMetadata metadata;
    metadata.captureTime = 1'600'000'000;
    JpegEncodeOptions options;
    // The options hold only a pointer, so `metadata` must outlive finish(). It is handed over
    // after all the pixels, yet has to come back from the decoded file.
    options.metadata = &metadata;
    auto streamed = (*encoder)->finish(options);
    ASSERT_TRUE(streamed) << streamed.error();

    auto whole = encodeJpeg(picture, {});
    auto a = decodeImageData(*streamed, "streamed");
    auto b = decodeImageData(*whole, "whole");
    ASSERT_TRUE(a && b);
    EXPECT_LT(testing::meanAbsoluteError(*a->bitmap, *b->bitmap), 0.5);
    EXPECT_LT(testing::meanAbsoluteError(*a->bitmap, picture), 2.0);
    EXPECT_EQ(a->metadata.captureTime, 1'600'000'000);
}

TEST(JpegStreamEncoder, RefusesBandsThatDoNotFitAndUnfinishedImages) {
    EXPECT_FALSE(JpegStreamEncoder::start(0, 10, 92));
    EXPECT_FALSE(JpegStreamEncoder::start(70000, 10, 92));
    auto encoder = JpegStreamEncoder::start(20, 10, 92);
    ASSERT_TRUE(encoder);
    EXPECT_FALSE((*encoder)->write(Bitmap(21, 4)));  // wrong width
    EXPECT_TRUE((*encoder)->write(testing::gradientBitmap(20, 6)));
    // 6 rows are already in, so 5 more would make 11 of 10.
    EXPECT_FALSE((*encoder)->write(Bitmap(20, 5)));  // one row too many
    auto unfinished = (*encoder)->finish({});
    ASSERT_FALSE(unfinished);
    // Only the accepted band counts: neither the 4 rows of the wrong width nor the 5 surplus ones
    // show up in the total.
    EXPECT_NE(unfinished.error().find("6 of 10 rows"), std::string::npos) << unfinished.error();
}

}  // namespace
}  // namespace brimlux::imaging
