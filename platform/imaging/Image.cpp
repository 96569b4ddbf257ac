// SPDX-License-Identifier: MIT
#include "platform/imaging/Image.h"

#include <algorithm>
#include <vector>

#include "platform/imaging/render/ColorTransfer.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/PixelConversion.h"

namespace brimlux::imaging {
namespace {

// Supplies the source, crop and translate nodes of image recipes and the Image functions that
// build them. Bitmaps and grey textures store their top row first while spans are addressed with y
// growing upwards, so both sources flip the row when they read. Grey pixels are packed as runs of
// bytes and expanded span by span; a crop blanks what lies outside its extent, and a translation
// renders its input in shifted coordinates. The factories give an empty Image for unusable input.
class BitmapSource final : public Node {
public:
    // The base class is initialised before bitmap_, so the pointer is still intact when its size
    // and opacity are read.
    explicit BitmapSource(BitmapPtr bitmap)
        : Node(Kind::pointwise, IRect{0, 0, bitmap->width(), bitmap->height()}, {}, bitmap->isOpaque()),
          bitmap_(std::move(bitmap)) {}
    const char* name() const override { return "bitmap"; }

    void evalSpan(const Evaluator& ev, const ConstPixelSpan*, PixelSpan& out) const override {
        const IRect& e = extent();
        // At height 4 with the extent at 0, y = 3 reads row 0 and y = 0 reads row 3. A y outside
        // the extent passes a null row.
        const uint8_t* row = out.y < e.y || out.y >= e.top() ? nullptr : bitmap_->row(e.top() - 1 - out.y);
        unpackRgbaSpan(row, e, opaque(), ev.workingSpace(), out);
    }

private:
    BitmapPtr bitmap_;
};

/// Opaque grey pixels, one byte each: what BitmapSource gives for a bitmap
/// whose pixels are (v, v, v, 255). Only each row's stretches that are not
/// black are kept: a dust texture (specks on black, 16 MB at 4096²) then
/// holds a few hundred kilobytes through a render, and a photo all it has.
class GreySource final : public Node {
public:
    // Reads width * height values, a count that fromGrey checks beforehand. Each stretch begins
    // and ends on a non-zero byte, and an all-black row adds none, which leaves two equal
    // neighbours in rowStarts_.
    GreySource(int width, int height, const std::vector<uint8_t>& values)
        : Node(Kind::pointwise, IRect{0, 0, width, height}, {}, true) {
        markGrey();
        // Black gaps shorter than this stay inside a stretch: a stretch costs
        // more to keep and to look up than a few bytes.
        constexpr int kGap = 16;
        rowStarts_.reserve(size_t(height) + 1);
        for (int y = 0; y < height; ++y) {
            rowStarts_.push_back(uint32_t(stretches_.size()));
            const uint8_t* v = values.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width;) {
                while (x < width && v[x] == 0) ++x;
                if (x == width) break;
                const int first = x;
                // One past the last non-black byte so far, so zeros after it are not stored unless
                // another non-black byte follows closely enough.
                int end = x;
                while (x < width) {
                    if (v[x] != 0) {
                        end = ++x;
                        continue;
                    }
                    int zeros = x;
                    while (zeros < width && v[zeros] == 0) ++zeros;
                    // Fifteen zeros between two specks are kept inside the stretch, sixteen split
                    // it. Zeros that run to the end of the row close it whatever their number.
                    if (zeros == width || zeros - x >= kGap) break;
                    // v[zeros] is not black, so the next turn moves end past the gap and takes the
                    // zeros in.
                    x = zeros;
                }
                stretches_.push_back({first, end - first, bytes_.size()});
                bytes_.insert(bytes_.end(), v + first, v + end);
                x = end;
            }
        }
        // The closing entry lets the last row find the end of its stretches like every other row.
        rowStarts_.push_back(uint32_t(stretches_.size()));
        bytes_.shrink_to_fit();
        stretches_.shrink_to_fit();
    }
    const char* name() const override { return "grey"; }

    void evalSpan(const Evaluator& ev, const ConstPixelSpan*, PixelSpan& out) const override {
        const IRect& e = extent();
        const int n = out.count;
        if (out.y < e.y || out.y >= e.top()) {
            for (int c = 0; c < 4; ++c) std::fill(out.c[c], out.c[c] + n, 0.f);
            return;
        }
        const float* decode = ev.workingSpace() == WorkingSpace::linearSRGB ? srgbToLinearTable() : unitTable();
        // The span's pixels inside the texture, in its columns; outside, transparent.
        const int from = std::clamp(out.x, e.x, e.right()) - e.x, to = std::clamp(out.x + n, e.x, e.right()) - e.x;
        const int shift = e.x - out.x;  // span index of column 0
        float* grey = out.c[0];
        std::fill(grey, grey + n, 0.f);
        // Black pixels are not all stored, so the visible part is first filled with decoded zero.
        // For columns 0 to 99, a span of 50 from x = -10 gives from 0, to 40 and shift 10, which
        // fills indexes 10 to 49. For a span to the right of the image both ends are negative, and
        // max() makes the fill empty.
        std::fill(grey + std::max(0, from + shift), grey + std::max(0, to + shift), decode[0]);
        const int row = e.top() - 1 - out.y;
        for (uint32_t k = rowStarts_[size_t(row)]; k < rowStarts_[size_t(row) + 1]; ++k) {
            const Stretch& st = stretches_[k];
            // Clips the stretch to the visible columns; one wholly outside gives x0 >= x1 and the
            // loop below does nothing.
            const int x0 = std::max(st.x, from), x1 = std::min(st.x + st.length, to);
            const uint8_t* v = bytes_.data() + st.offset - st.x;
            for (int x = x0; x < x1; ++x) grey[x + shift] = decode[v[x]];
        }
        std::copy(grey, grey + n, out.c[1]);
        std::copy(grey, grey + n, out.c[2]);
        std::fill(out.c[3], out.c[3] + n, 0.f);
        std::fill(out.c[3] + std::max(0, from + shift), out.c[3] + std::max(0, to + shift), 1.f);
    }

private:
    struct Stretch {
        int x, length;  // columns x .. x + length - 1 of their row
        size_t offset;  // where their bytes start in bytes_
    };
    std::vector<uint32_t> rowStarts_;  // a row's stretches: rowStarts_[y] .. rowStarts_[y + 1] - 1, top row first
    std::vector<Stretch> stretches_;
    std::vector<uint8_t> bytes_;
};

class CropNode final : public Node {
public:
    CropNode(NodePtr input, IRect rect) : Node(Kind::pointwise, input->extent().intersected(rect), {input}, input->opaque()) {}
    const char* name() const override { return "crop"; }
    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const IRect& e = extent();
        const bool rowInside = out.y >= e.y && out.y < e.top();
        if (rowInside && out.x >= e.x && out.x + out.count <= e.right()) {
            // Input and output planes may be the same memory; the pixels are then already in place
            // and the copy is skipped.
            for (int c = 0; c < 4; ++c)
                if (in[0].c[c] != out.c[c]) std::copy(in[0].c[c], in[0].c[c] + out.count, out.c[c]);
            return;
        }
        for (int i = 0; i < out.count; ++i) {
            const int x = out.x + i;
            const bool inside = rowInside && x >= e.x && x < e.right();
            for (int c = 0; c < 4; ++c) out.c[c][i] = inside ? in[0].c[c][i] : 0.f;
        }
    }
};

class TranslateNode final : public Node {
public:
    TranslateNode(NodePtr input, int dx, int dy)
        : Node(Kind::region, moved(input->extent(), dx, dy), {input}, input->opaque()), dx_(dx), dy_(dy) {}
    const char* name() const override { return "translate"; }

    // An infinite extent has no edge to move, so only finite ones shift.
    static IRect moved(IRect r, int dx, int dy) {
        if (!r.isInfinite()) {
            r.x += dx;
            r.y += dy;
        }
        return r;
    }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        // Output pixel x comes from input pixel x - dx, so the tile takes on input coordinates
        // while the input renders straight into it. With dx = 5, a tile starting at x = 20 asks
        // the input for pixels from 15. The second shift must follow, or the caller would get its
        // tile back at the wrong position.
        out.shift(-dx_, -dy_);
        ev.evaluateInto(inputs()[0], out);
        out.shift(dx_, dy_);
    }

private:
    int dx_, dy_;
};

}  // namespace

// The check has to come first, since BitmapSource dereferences the pointer in its constructor.
Image Image::fromBitmap(BitmapPtr bitmap) {
    if (!bitmap || bitmap->empty()) return {};
    return Image(std::make_shared<BitmapSource>(std::move(bitmap)));
}

// An upright picture goes on with its own bitmap; for other orientations the turned pixels are
// made here, when the recipe is built, not when it is rendered.
Image Image::fromPicture(const Picture& picture) {
    if (picture.empty()) return {};
    if (picture.orientation() == Orientation::up) return fromBitmap(picture.bitmap());
    return fromBitmap(std::make_shared<Bitmap>(applyOrientation(*picture.bitmap(), picture.orientation())));
}

// Copies the red channel while testing each pixel. (40, 40, 40, 255) is stored as 40, but a single
// (40, 40, 41, 255) or an alpha below 255 drops the partial copy and falls back to fromPicture.
Image Image::fromPictureCompact(const Picture& picture) {
    if (picture.empty() || picture.orientation() != Orientation::up) return fromPicture(picture);
    const Bitmap& b = *picture.bitmap();
    std::vector<uint8_t> values(size_t(b.width()) * size_t(b.height()));
    for (int y = 0; y < b.height(); ++y) {
        const uint8_t* p = b.row(y);
        uint8_t* v = values.data() + size_t(y) * size_t(b.width());
        for (int x = 0; x < b.width(); ++x, p += 4) {
            if (p[0] != p[1] || p[0] != p[2] || p[3] != 255) return fromPicture(picture);
            v[x] = p[0];
        }
    }
    return fromGrey(b.width(), b.height(), std::move(values));
}

// The size check protects GreySource, which reads without bounds tests. The node keeps only its
// packed stretches, so the full vector is freed on return.
Image Image::fromGrey(int width, int height, std::vector<uint8_t> values) {
    if (width <= 0 || height <= 0 || values.size() != size_t(width) * size_t(height)) return {};
    return Image(std::make_shared<GreySource>(width, height, values));
}

// A rectangle that covers the extent adds no node. One that misses it gives an image with an empty
// extent, which is still not an empty Image.
Image Image::cropped(IRect rect) const {
    if (!node_) return {};
    if (rect.contains(node_->extent())) return *this;
    return Image(std::make_shared<CropNode>(node_, rect));
}

}  // namespace brimlux::imaging

namespace brimlux::imaging {

// Successive moves are not merged: each one that is not zero wraps the recipe in another node.
Image Image::translated(int dx, int dy) const {
    if (!node_ || (dx == 0 && dy == 0)) return *this;
    return Image(std::make_shared<TranslateNode>(node_, dx, dy));
}

}  // namespace brimlux::imaging
