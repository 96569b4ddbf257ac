// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Image.h"

namespace brimlux::imaging {

class Tile;

struct ContextOptions {
    /// The "working colour space" option: device RGB (no linearisation), or the
    /// default, linear sRGB.
    WorkingSpace workingSpace = WorkingSpace::linearSRGB;
    /// Side of the square tiles a render is cut into; 0 chooses by the render's
    /// size. Output bytes do not depend on it.
    int tileSize = 0;
    /// Threads a render may use; 0 means all cores. Output bytes do not depend on it.
    int maxThreads = 0;
};

/// Renders recipes into bitmaps. A context keeps no per-render state, so one
/// context may serve many threads at once.
class Context {
public:
    explicit Context(ContextOptions options = {}) : options_(options) {}
    const ContextOptions& options() const { return options_; }

    /// Renders `image` over `rect` (working-space coordinates, rounded to whole
    /// pixels) into an 8-bit premultiplied RGBA bitmap whose top row is the top of
    /// `rect`. Returns nothing for an empty image or rectangle.
    BitmapPtr createBitmap(const Image& image, const Rect& rect) const;
    BitmapPtr createBitmap(const Image& image, const IRect& rect) const;

    /// Renders `rect` in bands of rows, top band first, handing each band's rows
    /// (top first) to `sink` in order while later bands are still being computed.
    /// Lets an encoder stream a large render without holding the whole bitmap.
    /// Bands are computed in stripes side by side, each keeping the rows its
    /// kernels read from band to band (see SamplerRows): the float pixels held
    /// grow with the photo's width and the kernels' reach, not with its height.
    using BandSink = std::function<bool(const Bitmap& band, int firstRowFromTop)>;
    struct BandStats {
        size_t keptRowBytes = 0;  // the most bytes of kept rows held at once, all stripes together
    };
    bool renderBands(const Image& image, const IRect& rect, int bandHeight, const BandSink& sink,
                     BandStats* stats = nullptr) const;

    /// Bands a band render computes beyond the one its sink waits for: the
    /// stripes walk down at most this many bands apart.
    static constexpr int kBandsAhead = 4;
    /// The most stripes a band render cuts a photo into, however many cores
    /// there are: each keeps its own rows, each a halo of the kernels' reach
    /// on either side, and its thread its own buffers, so the memory held is
    /// bounded by this; beyond it the decoder and the encoder, which run one
    /// at a time, set the pace of a render anyway.
    static constexpr int kMaxStripes = 8;
    /// The most rows of an input that renderBands keeps in flight (from the
    /// lowest row it has read to the highest it may still read) when its
    /// kernels read up to `samplerReach` rows above and below the rows they
    /// compute: a streamed source that keeps this many rows serves the whole
    /// render in one pass.
    static int rowsInFlight(int bandHeight, int samplerReach);

    /// Renders `rect` in tiles spread over the cores and hands each tile's float
    /// pixels (premultiplied, working space, row 0 at the bottom) to `write`,
    /// from whichever thread computed it: for outputs other than the 8-bit bitmap.
    using TileWriter = std::function<void(const Tile& tile)>;
    void renderTiles(const Image& image, const IRect& rect, const TileWriter& write) const;

private:
    ContextOptions options_;
};

}  // namespace brimlux::imaging
