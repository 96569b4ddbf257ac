// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/Geometry.h"
#include "platform/imaging/render/Tile.h"

namespace brimlux::imaging {

class Evaluator;
class Node;
using NodePtr = std::shared_ptr<const Node>;

/// The colour space the stages of a render work in.
enum class WorkingSpace {
    linearSRGB,  // decode the sRGB transfer when pixels enter, encode when they leave
    deviceRGB,   // the stored values / 255, untouched
};

/// A span of pixels handed to a per-pixel stage: four planes of `count` floats
/// (R, G, B, A premultiplied) for the pixels (x .. x+count-1, y). Planes are padded
/// to whole SIMD vectors, so stages may process `paddedCount()` lanes.
struct PixelSpan {
    float* c[4];
    int x, y, count;
    int paddedCount() const { return (count + Tile::kRowAlign - 1) / Tile::kRowAlign * Tile::kRowAlign; }
};
struct ConstPixelSpan {
    const float* c[4];
};

/// One stage of an image recipe. Nodes are immutable once built and shared
/// between images, threads and renders; all per-render state lives in the
/// Evaluator. Nodes never read outside what the evaluator hands them.
class Node {
public:
    enum class Kind {
        pointwise,  // each output pixel depends on the same pixel of its inputs (and its position)
        region,     // needs a neighbourhood of its input: materialises input regions itself
    };

    Node(Kind kind, IRect extent, std::vector<NodePtr> inputs, bool opaque)
        : kind_(kind), extent_(extent), inputs_(std::move(inputs)), opaque_(opaque) {}
    virtual ~Node() = default;

    Kind kind() const { return kind_; }
    const IRect& extent() const { return extent_; }
    const std::vector<NodePtr>& inputs() const { return inputs_; }
    /// True when alpha is 1 everywhere inside the extent; lets stages skip alpha work.
    bool opaque() const { return opaque_; }
    /// True when red, green and blue are equal everywhere: lets region stages
    /// filter one channel and copy it.
    bool grey() const { return grey_; }
    virtual const char* name() const = 0;

    /// Pointwise nodes: computes `out` from the same span of every input (same
    /// order as inputs()). Pixels outside the extent must come out transparent.
    virtual void evalSpan(const Evaluator&, const ConstPixelSpan* /*in*/, PixelSpan& /*out*/) const {}

    /// Region nodes: fills `out` (whose rect may reach beyond the extent; those
    /// pixels must be transparent black, as the tile starts).
    virtual void renderRegion(Evaluator&, Tile& /*out*/) const {}

protected:
    void markGrey() { grey_ = true; }

private:
    Kind kind_;
    IRect extent_;
    std::vector<NodePtr> inputs_;
    bool opaque_;
    bool grey_ = false;
};

}  // namespace brimlux::imaging
