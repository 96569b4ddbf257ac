// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging {

class JpegRowSource;

/// A JPEG photo whose pixels are decoded as a render reads them, top row
/// first, and kept only for a window of the last rows: a render that walks down
/// the photo in bands holds a few hundred rows of it instead of the whole
/// decoded bitmap (48 MB at 12 MP), and decoding overlaps the render. Same
/// pixels as decodeImageFile.
///
/// Reading a row that has left the ring cannot be served; the source then
/// gives transparent pixels and says so in status(), and the caller renders
/// again from the decoded bitmap. A damaged file fails the same way, with the
/// reason decodeImageFile would give.
class StreamedJpeg {
public:
    /// The photo as a streamed source, or nothing when the file is not a plain
    /// upright sRGB JPEG this can stream (another format, CMYK, a colour profile
    /// to convert from, an orientation to apply, a header the full decoder should judge):
    /// decodeImageFile is the way for those.
    /// `ringRows` says, for the photo's size, how many rows the render keeps
    /// in flight: the most rows between the lowest it reads and the highest it
    /// still reads afterwards (Context::rowsInFlight). The window adds what the
    /// decoder reads ahead of a request.
    static std::optional<StreamedJpeg> open(const std::string& path, const std::function<int(int width, int height)>& ringRows,
                                            const DecodeOptions& options = {});
    /// The same from a file already read (`name` is for errors): the bytes are
    /// shared, not copied, so the caller may decode them whole if needed.
    static std::optional<StreamedJpeg> open(std::shared_ptr<const std::string> bytes, const std::string& name,
                                            const std::function<int(int width, int height)>& ringRows,
                                            const DecodeOptions& options = {});

    const Image& image() const { return image_; }
    const PhotoMetadata& metadata() const { return metadata_; }
    /// Whether every row read so far was served; the error names the file.
    Status status() const;
    /// True when the failure was a row read after it had left the ring (the
    /// file itself is fine).
    bool outOfRing() const;
    /// Rows the window keeps.
    int windowRows() const;
    /// The most rows the reads so far needed kept at once (at most windowRows()
    /// while status() is fine): what the render really held in flight.
    int rowsNeeded() const;

    /// Rows the decoder produces per call, so its own work per call is paid
    /// less often.
    static constexpr int kDecodedAtOnce = 16;

private:
    Image image_;
    PhotoMetadata metadata_;
    std::shared_ptr<const JpegRowSource> source_;
};

}  // namespace brimlux::imaging
