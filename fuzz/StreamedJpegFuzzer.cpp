// SPDX-License-Identifier: MIT
// The command line's streamed JPEG path: the row decoder feeding a band
// render straight into the JPEG encoder, through a look's colour cube.
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/imaging/codec/StreamedJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    imaging::DecodeOptions options;
    options.maxPixels = fuzz::kMaxPixels / 4;  // a render per input: kept small for speed
    // A window of a few rows, as the band render reads them in order; the
    // last byte varies it so a window too small for the bands is met too.
    const int window = 16 + (size ? data[size - 1] % 48 : 0);
    auto photo = imaging::StreamedJpeg::open(
        bytes, "fuzz.jpg", [window](int, int) { return window; }, options);
    if (!photo) return 0;
    const imaging::Context context;
    auto cube = imaging::Filter::named("CIColorCube");
    cube->setValue("inputCubeDimension", 2.0);
    auto identity = std::make_shared<imaging::ByteBuffer>(size_t(2 * 2 * 2 * 4));
    for (size_t i = 0; i < 8; ++i) {
        uint8_t* entry = identity->data() + i * 4;
        entry[0] = (i & 1) ? 255 : 0, entry[1] = (i & 2) ? 255 : 0, entry[2] = (i & 4) ? 255 : 0, entry[3] = 255;
    }
    cube->setValue("inputCubeData", imaging::Data(identity));
    const imaging::Image image = cube->outputImage(photo->image());
    (void)imaging::renderJpeg(context, image, photo->image().extent(), imaging::JpegEncodeOptions{});
    (void)photo->status();
    return 0;
}
