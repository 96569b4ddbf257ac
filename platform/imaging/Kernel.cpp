// SPDX-License-Identifier: MIT
#include "platform/imaging/Kernel.h"

#include <optional>
#include <regex>

#include "platform/imaging/kernels/KernelRegistry.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {
namespace {

// Binds kernel source text to built-in implementations and turns calls into image nodes. The text
// is matched, not compiled: a regular expression finds the declaration, its name selects the
// implementation, and the declared parameter types, mapped here to kinds, must equal that
// implementation's list. Applying a kernel sorts the arguments by kind into samplers, vectors and
// numbers. When the node renders, it evaluates the needed part of each sampler and calls the
// literal or the fast function.
std::optional<KernelParam> paramType(const std::string& type) {
    if (type == "sampler" || type == "__sample") return KernelParam::sampler;
    if (type == "vec2") return KernelParam::vec2;
    if (type == "float") return KernelParam::float1;
    return std::nullopt;
}

class KernelNode final : public Node {
public:
    KernelNode(const Kernel::Implementation* impl, KernelEvaluation evaluation, IRect extent, RoiCallback roi,
               std::vector<NodePtr> samplers, std::vector<Vector> vectors, std::vector<float> numbers)
        : Node(Kind::region, extent, std::move(samplers), impl->outputOpaque),
          impl_(impl),
          evaluation_(evaluation),
          roi_(std::move(roi)),
          vectors_(std::move(vectors)),
          numbers_(std::move(numbers)) {}
    const char* name() const override { return impl_->name.c_str(); }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        // The kernel function is given only the part inside the extent, so a tile that reaches
        // beyond it is cleared first.
        const IRect r = out.rect().intersected(extent());
        if (r != out.rect()) out.clear();  // transparent outside the extent
        if (r.empty()) return;
        std::vector<Tile> tiles;
        tiles.reserve(inputs().size());
        KernelTileArgs args;
        for (size_t i = 0; i < inputs().size(); ++i) {
            const IRect inExtent = inputs()[i]->extent();
            // Each step can only narrow the request: the caller's callback, then the
            // implementation's own reads, then the input's extent. Without a callback the kernel
            // is taken to read the rectangle it writes.
            IRect want = roi_ ? roi_(int(i), r) : r;
            if (impl_->reads) want = want.intersected(impl_->reads(vectors_, numbers_, r));
            want = want.intersected(inExtent);
            if (want.empty()) {
                // Nothing of the input is asked for: hand over its nearest edge pixel.
                const int x = std::clamp(r.x, inExtent.x, inExtent.right() - 1);
                // For an input with rows 0 to 99 and r.y = 150 this gives 99. The kernel thus gets
                // a tile with a pixel in it for each sampler.
                const int y = std::clamp(r.y, inExtent.y, inExtent.top() - 1);
                want = IRect{x, y, 1, 1};
            }
            tiles.push_back(ev.evaluateSampler(inputs()[i], want));
        }
        // Pointers are taken once the vector is complete, and in declaration order; they hold only
        // until this call returns.
        for (const Tile& t : tiles) args.samplers.push_back(&t);
        args.vectors = vectors_;
        args.numbers = numbers_;
        args.rect = r;
        args.out = &out;
        (evaluation_ == KernelEvaluation::literal ? impl_->literal : impl_->fast)(args);
    }

private:
    // Not owned: the implementation has to outlive each kernel and node that points to it.
    const Kernel::Implementation* impl_;
    KernelEvaluation evaluation_;
    RoiCallback roi_;
    std::vector<Vector> vectors_;
    std::vector<float> numbers_;
};

}  // namespace

// Only the first declaration in the text counts. An unknown name, an unknown type or a parameter
// list that differs gives null.
std::shared_ptr<const Kernel> Kernel::fromSource(std::string_view source, KernelEvaluation evaluation) {
    static const std::regex declaration(R"(kernel\s+vec4\s+([A-Za-z_]\w*)\s*\(([^)]*)\)\s*\{)");
    const std::string text(source);
    std::smatch m;
    if (!std::regex_search(text, m, declaration)) return nullptr;
    // The body must at least be closed; a truncated text does not compile.
    if (text.find('}', size_t(m.position(0) + m.length(0))) == std::string::npos) return nullptr;
    const Implementation* impl = findKernel(m[1].str());
    if (!impl) return nullptr;

    std::vector<KernelParam> declared;
    static const std::regex param(R"(^\s*(\w+)\s+([A-Za-z_]\w*)\s*$)");
    const std::string params = m[2].str();
    size_t start = 0;
    // With <= an empty list still gets one turn, where the empty piece fails the match. A kernel
    // without parameters is therefore refused, as is a trailing comma.
    while (start <= params.size()) {
        const size_t comma = params.find(',', start);
        const std::string one = params.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::smatch pm;
        if (!std::regex_match(one, pm, param)) return nullptr;
        auto type = paramType(pm[1].str());
        if (!type) return nullptr;
        declared.push_back(*type);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Number, order and kind must agree, while parameter names are not compared. apply() relies on
    // this when it walks the implementation's list in place of the declared one.
    if (declared != impl->params) return nullptr;
    return std::make_shared<const Kernel>(impl, evaluation);
}

const std::string& Kernel::name() const { return impl_->name; }

// Gives an empty Image for a wrong argument count, an argument of the wrong type, or an extent
// that is empty or infinite.
Image Kernel::apply(const IRect& extent, RoiCallback roi, std::vector<KernelArgument> arguments) const {
    if (arguments.size() != impl_->params.size() || extent.empty() || extent.isInfinite()) return {};
    std::vector<NodePtr> samplers;
    std::vector<Vector> vectors;
    std::vector<float> numbers;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Order is kept within a kind, not across kinds: for sampler, float, vec2, float the
        // numbers are arguments 1 and 3 and the vector is argument 2, counted from 0.
        switch (impl_->params[i]) {
            case KernelParam::sampler: {
                auto* image = std::get_if<Image>(&arguments[i]);
                // An infinite sampler is refused as well, so the node has finite input extents to
                // clip and clamp against.
                if (!image || image->empty() || image->extent().isInfinite()) return {};
                samplers.push_back(image->node());
                break;
            }
            case KernelParam::vec2: {
                auto* v = std::get_if<Vector>(&arguments[i]);
                if (!v) return {};
                vectors.push_back(*v);
                break;
            }
            case KernelParam::float1: {
                auto* d = std::get_if<double>(&arguments[i]);
                if (!d) return {};
                numbers.push_back(float(*d));
                break;
            }
        }
    }
    return Image(std::make_shared<KernelNode>(impl_, evaluation_, extent, std::move(roi), std::move(samplers), std::move(vectors),
                                              std::move(numbers)));
}

}  // namespace brimlux::imaging
