// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/JpegStreamEncoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imaging/codec/JpegCodec.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging {

// Compresses an image band by band through libjpeg into a memory buffer and hands back the
// finished bytes with EXIF added where asked. start() builds a State and opens the compressor,
// write() feeds bands from the top until rowsWritten reaches the height, and finish() refuses to
// close the image before that. libjpeg keeps pointers into State (error manager, buffer, length),
// so State lives on the heap and must not move. A libjpeg error jumps out of begin, writeRows or
// end, which then returns false with the text left in message.
struct JpegStreamEncoder::State {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    unsigned char* buffer = nullptr;  // owned by libjpeg's memory destination; freed with free()
    unsigned long size = 0;
    int width = 0, height = 0, rowsWritten = 0;
    bool started = false;
    std::vector<uint8_t> onWhite;  // one row of a band with transparency, laid on white

    ~State() {
        if (started) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

namespace {

// libjpeg requires error_exit not to return, so this jumps to the setjmp of whichever of begin,
// writeRows or end is running. The text is formatted into State first because the caller reads it
// after the jump.
[[noreturn]] void failLoudly(j_common_ptr cinfo) {
    auto* state = static_cast<JpegStreamEncoder::State*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, state->message);
    std::longjmp(state->jump, 1);
}

// The libjpeg calls live in these functions, whose locals are all trivial, so a
// longjmp out of libjpeg never skips a destructor.
bool begin(JpegStreamEncoder::State* s, int quality) {
    if (setjmp(s->jump)) return false;
    s->cinfo.err = jpeg_std_error(&s->errors);
    // The handler and client_data are set before jpeg_create_compress, which can itself fail and
    // would then need both.
    s->errors.error_exit = failLoudly;
    s->cinfo.client_data = s;
    jpeg_create_compress(&s->cinfo);
    s->started = true;
    jpeg_mem_dest(&s->cinfo, &s->buffer, &s->size);
    s->cinfo.image_width = JDIMENSION(s->width);
    s->cinfo.image_height = JDIMENSION(s->height);
    // jpeg_set_defaults picks the JPEG's colour space from these two, so they come before it. It
    // also resets quality and sampling, so those are set after it.
    s->cinfo.input_components = 4;
    s->cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    // 4:2:0, like a camera and like encodeJpeg.
    s->cinfo.comp_info[0].h_samp_factor = 2;
    s->cinfo.comp_info[0].v_samp_factor = 2;
    s->cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&s->cinfo, TRUE);
    return true;
}

bool writeRows(JpegStreamEncoder::State* s, const Bitmap* band, uint8_t* onWhite) {
    if (setjmp(s->jump)) return false;
    // An opaque row goes to libjpeg straight from the band; a row with transparency goes from
    // onWhite, which the next row overwrites.
    for (int y = 0; y < band->height(); ++y) {
        // JPEG has no alpha: a transparent picture is laid on white.
        JSAMPROW row = codec::overWhiteRow(band->row(y), onWhite, band->width()) ? onWhite : const_cast<JSAMPROW>(band->row(y));
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    return true;
}

bool end(JpegStreamEncoder::State* s) {
    if (setjmp(s->jump)) return false;
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

JpegStreamEncoder::JpegStreamEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
JpegStreamEncoder::~JpegStreamEncoder() = default;

Result<std::unique_ptr<JpegStreamEncoder>> JpegStreamEncoder::start(int width, int height, int quality) {
    using R = Result<std::unique_ptr<JpegStreamEncoder>>;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return R::failure("cannot encode " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels as JPEG (1 to 65535 per side)");
    auto state = std::make_unique<State>();
    state->width = width;
    state->height = height;
    if (!begin(state.get(), std::clamp(quality, 1, 100))) return R::failure(std::string("JPEG encoder: ") + state->message);
    // make_unique cannot reach the private constructor, hence the plain new.
    return R(std::unique_ptr<JpegStreamEncoder>(new JpegStreamEncoder(std::move(state))));
}

Status JpegStreamEncoder::write(const Bitmap& band) {
    State* s = state_.get();
    // With 60 of 100 rows written, a band of 50 is refused because 110 > 100; nothing has been
    // compressed yet at that point.
    if (band.width() != s->width || s->rowsWritten + band.height() > s->height)
        return Status::failure("JPEG encoder: a band of " + std::to_string(band.width()) + " x " + std::to_string(band.height()) +
                               " does not fit the image");
    s->onWhite.resize(size_t(s->width) * 4);
    if (!writeRows(s, &band, s->onWhite.data())) return Status::failure(std::string("JPEG encoder: ") + s->message);
    s->rowsWritten += band.height();
    return {};
}

Result<std::vector<uint8_t>> JpegStreamEncoder::finish(const JpegEncodeOptions& options) {
    using R = Result<std::vector<uint8_t>>;
    State* s = state_.get();
    if (s->rowsWritten != s->height)
        return R::failure("JPEG encoder: only " + std::to_string(s->rowsWritten) + " of " + std::to_string(s->height) +
                          " rows were written");
    if (!end(s)) return R::failure(std::string("JPEG encoder: ") + s->message);
    // libjpeg stores the final buffer address and length when it finishes, so this copy must come
    // after end().
    std::vector<uint8_t> bytes(s->buffer, s->buffer + s->size);
    return codec::withExif(std::move(bytes), options, s->width, s->height);
}

}  // namespace brimlux::imaging
