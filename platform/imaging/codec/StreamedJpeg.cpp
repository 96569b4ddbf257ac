// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/StreamedJpeg.h"

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <mutex>
#include <vector>

#include "platform/imaging/LargeMemory.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/DataBudget.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/JpegCodec.h"
#include "platform/imaging/codec/PixelRows.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/PixelConversion.h"

namespace brimlux::imaging {

/// libjpeg's decompressor over bytes in memory, giving RGBA rows in order.
struct JpegRowDecoder {
    std::shared_ptr<const std::string> bytes;  // the file, which libjpeg reads from
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;

    JpegRowDecoder() = default;
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;
    ~JpegRowDecoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

namespace {

[[noreturn]] void stopDecoding(j_common_ptr cinfo) {
    auto* d = static_cast<JpegRowDecoder*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, d->message);
    std::longjmp(d->jump, 1);
}

// Any warning stops the decode, as it does for decodeImageFile: libjpeg
// "recovers" from missing or corrupt data by painting grey or smeared blocks.
void stopOnWarning(j_common_ptr cinfo, int level) {
    if (level < 0) stopDecoding(cinfo);
}

// The libjpeg calls live in these functions, whose locals are all trivial, so a
// longjmp out of libjpeg never skips a destructor.
bool startDecoding(JpegRowDecoder* d) {
    if (setjmp(d->jump)) return false;
    d->cinfo.err = jpeg_std_error(&d->errors);
    d->errors.error_exit = stopDecoding;
    d->errors.emit_message = stopOnWarning;
    d->cinfo.client_data = d;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    jpeg_mem_src(&d->cinfo, reinterpret_cast<const unsigned char*>(d->bytes->data()),
                 static_cast<unsigned long>(d->bytes->size()));
    jpeg_read_header(&d->cinfo, TRUE);
    if (d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK) return false;
    // The settings the full decoder uses: accurate DCT, smooth upsampling.
    d->cinfo.out_color_space = JCS_EXT_RGBA;
    d->cinfo.dct_method = JDCT_ISLOW;
    d->cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&d->cinfo);
    return true;
}

bool readRows(JpegRowDecoder* d, JSAMPROW* rows, int count) {
    if (setjmp(d->jump)) return false;
    for (int done = 0; done < count;) {
        const JDIMENSION got = jpeg_read_scanlines(&d->cinfo, rows + done, JDIMENSION(count - done));
        if (got == 0) return false;
        done += int(got);
    }
    return true;
}

std::string failureOf(const JpegRowDecoder& d, const std::string& name) {
    const std::string why = d.message;
    if (why.find("Premature end") != std::string::npos) return name + ": truncated JPEG";
    return name + ": damaged JPEG (" + why + ")";
}

}  // namespace

/// The photo's rows, decoded when first read and kept in a ring of the last ones.
class JpegRowSource final : public Node {
public:
    JpegRowSource(std::unique_ptr<JpegRowDecoder> decoder, std::string name, int ringRows)
        : Node(Kind::pointwise, IRect{0, 0, int(decoder->cinfo.output_width), int(decoder->cinfo.output_height)}, {}, true),
          decoder_(std::move(decoder)),
          name_(std::move(name)),
          ringRows_(std::min(ringRows, extent().h)),
          ring_(size_t(ringRows_) * size_t(extent().w) * 4),
          readers_(size_t(ringRows_)) {}
    const char* name() const override { return "streamedJpeg"; }

    void evalSpan(const Evaluator& ev, const ConstPixelSpan*, PixelSpan& out) const override {
        const IRect& e = extent();
        if (out.y < e.y || out.y >= e.top()) return unpackRgbaSpan(nullptr, e, true, ev.workingSpace(), out);
        // Rows are converted outside the lock: a row's readers are counted, and
        // the decoder never overwrites a slot that has any (that would be a read
        // past the window, which fails the render instead).
        const int r = e.top() - 1 - out.y;
        const uint8_t* row = nullptr;
        {
            std::lock_guard lock(mutex_);
            row = rowLocked(r);
            if (row) readers_[size_t(r % ringRows_)].fetch_add(1, std::memory_order_relaxed);
        }
        unpackRgbaSpan(row, e, true, ev.workingSpace(), out);
        if (row) readers_[size_t(r % ringRows_)].fetch_sub(1, std::memory_order_release);
    }

    Status status() const {
        std::lock_guard lock(mutex_);
        return error_.empty() ? Status{} : Status::failure(error_);
    }
    bool outOfRing() const {
        std::lock_guard lock(mutex_);
        return outOfRing_;
    }
    int ringRows() const { return ringRows_; }
    int rowsNeeded() const {
        std::lock_guard lock(mutex_);
        return rowsNeeded_;
    }

private:
    uint8_t* slot(int row) const { return ring_.data() + size_t(row % ringRows_) * size_t(extent().w) * 4; }

    /// Stored row `r` (top first), decoding up to it; null once anything failed.
    const uint8_t* rowLocked(int r) const {
        if (!error_.empty()) return nullptr;
        if (r < decoded_ - ringRows_) {
            outOfRing_ = true;
            error_ =
                name_ + ": row " + std::to_string(r) + " was read after it left the " + std::to_string(ringRows_) + "-row window";
            return nullptr;
        }
        while (decoded_ <= r) {
            // A few rows per call: libjpeg's own per-call work is paid less often.
            const int count = std::min({StreamedJpeg::kDecodedAtOnce, extent().h - decoded_, ringRows_});
            JSAMPROW rows[StreamedJpeg::kDecodedAtOnce];
            for (int i = 0; i < count; ++i) {
                // Pairs with a reader's release when it is done with the row.
                if (readers_[size_t((decoded_ + i) % ringRows_)].load(std::memory_order_acquire) > 0) {
                    outOfRing_ = true;
                    error_ = name_ + ": row " + std::to_string(decoded_ + i - ringRows_) + " was still read when the " +
                             std::to_string(ringRows_) + "-row window moved past it";
                    return nullptr;
                }
                rows[i] = slot(decoded_ + i);
            }
            if (!readRows(decoder_.get(), rows, count)) {
                error_ = failureOf(*decoder_, name_);
                return nullptr;
            }
            decoded_ += count;
        }
        rowsNeeded_ = std::max(rowsNeeded_, decoded_ - r);
        return slot(r);
    }

    std::unique_ptr<JpegRowDecoder> decoder_;
    std::string name_;
    int ringRows_;
    mutable ByteBuffer ring_;  // in huge pages where it can be; every row is decoded before it is read
    // Readers converting each slot's row; raised under the mutex, lowered without it.
    mutable std::vector<std::atomic<int>> readers_;
    mutable std::mutex mutex_;  // guards everything below, the decoder and the ring's writes
    mutable int decoded_ = 0;   // rows 0 .. decoded_ - 1 were decoded
    mutable std::string error_;
    mutable bool outOfRing_ = false;
    mutable int rowsNeeded_ = 0;  // the most rows a read needed kept: decoded_ - r
};

std::optional<StreamedJpeg> StreamedJpeg::open(const std::string& path, const std::function<int(int, int)>& ringRows,
                                               const DecodeOptions& options) {
    auto content = readWholeFile(path);
    if (!content.ok()) return std::nullopt;
    return open(std::make_shared<const std::string>(std::move(content).value()), path, ringRows, options);
}

std::optional<StreamedJpeg> StreamedJpeg::open(std::shared_ptr<const std::string> content, const std::string& path,
                                               const std::function<int(int, int)>& ringRows, const DecodeOptions& options) {
    if (!content) return std::nullopt;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content->data()), content->size());
    if (sniffFormat(bytes) != ImageFormat::jpeg) return std::nullopt;
    // Anything the full decoder refuses, converts or turns is left to it.
    auto size = codec::readJpegSize(bytes, path);
    if (!size.ok() || !codec::checkImageSize(path, size->width, size->height, options.maxPixels).ok() ||
        !codec::checkJpegData(bytes, path, size->width, size->height).ok() ||
        !codec::leavesColoursAsStored(codec::jpegIccProfile(bytes)))
        return std::nullopt;
    auto metadata = codec::readPhotoMetadata(bytes, path);
    StreamedJpeg photo;
    photo.metadata_ = metadata.ok() ? std::move(metadata).value() : PhotoMetadata{};
    if (photo.metadata_.orientation != Orientation::up) return std::nullopt;

    auto decoder = std::make_unique<JpegRowDecoder>();
    decoder->bytes = std::move(content);
    if (!startDecoding(decoder.get())) return std::nullopt;
    if (int(decoder->cinfo.output_width) != size->width || int(decoder->cinfo.output_height) != size->height) return std::nullopt;
    const int rows = ringRows(size->width, size->height);
    if (rows < 1) return std::nullopt;
    // Decoding runs up to kDecodedAtOnce - 1 rows past the one asked for.
    auto source = std::make_shared<const JpegRowSource>(std::move(decoder), path, rows + kDecodedAtOnce - 1);
    photo.source_ = source;
    photo.image_ = Image(source);
    return photo;
}

Status StreamedJpeg::status() const { return source_ ? source_->status() : Status::failure("no photo"); }

bool StreamedJpeg::outOfRing() const { return source_ && source_->outOfRing(); }

int StreamedJpeg::windowRows() const { return source_ ? source_->ringRows() : 0; }

int StreamedJpeg::rowsNeeded() const { return source_ ? source_->rowsNeeded() : 0; }

}  // namespace brimlux::imaging
