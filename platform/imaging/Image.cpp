// SPDX-License-Identifier: MIT
#include "platform/imaging/Image.h"

#include <algorithm>
#include <vector>

#include "platform/imaging/render/ColorTransfer.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/PixelConversion.h"

namespace brimlux::imaging {
namespace {

class BitmapSource final : public Node {
public:
    explicit BitmapSource(BitmapPtr bitmap)
        : Node(Kind::pointwise, IRect{0, 0, bitmap->width(), bitmap->height()}, {}, bitmap->isOpaque()),
          bitmap_(std::move(bitmap)) {}
    const char* name() const override { return "bitmap"; }

    void evalSpan(const Evaluator& ev, const ConstPixelSpan*, PixelSpan& out) const override {
        const IRect& e = extent();
        const uint8_t* row = out.y < e.y || out.y >= e.top() ? nullptr : bitmap_->row(e.top() - 1 - out.y);
        unpackRgbaSpan(row, e, opaque(), ev.workingSpace(), out);
    }

private:
    BitmapPtr bitmap_;
};

/// Opaque grey pixels, one byte each: what BitmapSource gives for a bitmap
/// whose pixels are (v, v, v, 255).
class GreySource final : public Node {
public:
    GreySource(int width, int height, std::vector<uint8_t> values)
        : Node(Kind::pointwise, IRect{0, 0, width, height}, {}, true), values_(std::move(values)) {
        markGrey();
    }
    const char* name() const override { return "grey"; }

    void evalSpan(const Evaluator& ev, const ConstPixelSpan*, PixelSpan& out) const override {
        const IRect& e = extent();
        const int n = out.count;
        if (out.y < e.y || out.y >= e.top()) {
            for (int c = 0; c < 4; ++c) std::fill(out.c[c], out.c[c] + n, 0.f);
            return;
        }
        const uint8_t* row = values_.data() + size_t(e.top() - 1 - out.y) * size_t(e.w);
        const float* decode = ev.workingSpace() == WorkingSpace::linearSRGB ? srgbToLinearTable() : unitTable();
        if (out.x >= e.x && out.x + n <= e.right()) {
            // All inside, as the resampling of a texture reads it: one plane
            // looked up, the others copied.
            const uint8_t* v = row + (out.x - e.x);
            for (int i = 0; i < n; ++i) out.c[0][i] = decode[v[i]];
            std::copy(out.c[0], out.c[0] + n, out.c[1]);
            std::copy(out.c[0], out.c[0] + n, out.c[2]);
            std::fill(out.c[3], out.c[3] + n, 1.f);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const int x = out.x + i;
            const bool inside = x >= e.x && x < e.right();
            const float v = inside ? decode[row[x - e.x]] : 0.f;
            out.c[0][i] = out.c[1][i] = out.c[2][i] = v;
            out.c[3][i] = inside ? 1.f : 0.f;
        }
    }

private:
    std::vector<uint8_t> values_;
};

class CropNode final : public Node {
public:
    CropNode(NodePtr input, IRect rect) : Node(Kind::pointwise, input->extent().intersected(rect), {input}, input->opaque()) {}
    const char* name() const override { return "crop"; }
    void evalSpan(const Evaluator&, const ConstPixelSpan* in, PixelSpan& out) const override {
        const IRect& e = extent();
        const bool rowInside = out.y >= e.y && out.y < e.top();
        if (rowInside && out.x >= e.x && out.x + out.count <= e.right()) {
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

    static IRect moved(IRect r, int dx, int dy) {
        if (!r.isInfinite()) {
            r.x += dx;
            r.y += dy;
        }
        return r;
    }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        out.shift(-dx_, -dy_);
        ev.evaluateInto(inputs()[0], out);
        out.shift(dx_, dy_);
    }

private:
    int dx_, dy_;
};

}  // namespace

Image Image::fromBitmap(BitmapPtr bitmap) {
    if (!bitmap || bitmap->empty()) return {};
    return Image(std::make_shared<BitmapSource>(std::move(bitmap)));
}

Image Image::fromPicture(const Picture& picture) {
    if (picture.empty()) return {};
    if (picture.orientation() == Orientation::up) return fromBitmap(picture.bitmap());
    return fromBitmap(std::make_shared<Bitmap>(applyOrientation(*picture.bitmap(), picture.orientation())));
}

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

Image Image::fromGrey(int width, int height, std::vector<uint8_t> values) {
    if (width <= 0 || height <= 0 || values.size() != size_t(width) * size_t(height)) return {};
    return Image(std::make_shared<GreySource>(width, height, std::move(values)));
}

Image Image::cropped(IRect rect) const {
    if (!node_) return {};
    if (rect.contains(node_->extent())) return *this;
    return Image(std::make_shared<CropNode>(node_, rect));
}

}  // namespace brimlux::imaging

namespace brimlux::imaging {

Image Image::translated(int dx, int dy) const {
    if (!node_ || (dx == 0 && dy == 0)) return *this;
    return Image(std::make_shared<TranslateNode>(node_, dx, dy));
}

}  // namespace brimlux::imaging
