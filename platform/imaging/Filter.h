// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/imaging/Geometry.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/LargeMemory.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// Raw bytes handed to a filter ("inputCubeData"), shared, never copied.
using Data = std::shared_ptr<const ByteBuffer>;

/// A parameter value: a number, a vector, an image or data.
using FilterValue = std::variant<std::monostate, double, Vector, Image, Data>;

inline constexpr const char* kInputImageKey = "inputImage";
inline constexpr const char* kInputBackgroundImageKey = "inputBackgroundImage";

/// A named filter: a holder of parameters set by their string keys, whose
/// outputImage() builds a new recipe. A filter never changes shared state while
/// it builds its output, so a configured filter can serve many threads when each
/// caller binds its own input with `outputImage(input)`.
class Filter {
public:
    virtual ~Filter() = default;

    /// The filter of that name with its default parameters, or nothing for an
    /// unknown name.
    static std::shared_ptr<Filter> named(std::string_view name);

    const std::string& name() const { return name_; }
    /// Sets a parameter. Keys the filter does not know are kept but ignored.
    void setValue(std::string_view key, FilterValue value);
    /// Whether `key` is one of this filter's parameters: "inputImage" and every
    /// key the filter gives a default when it is made by name.
    bool knowsKey(std::string_view key) const;
    const FilterValue& value(std::string_view key) const;

    /// The recipe for the current parameters; empty when they cannot make one
    /// (no input image, data of the wrong size, ...).
    virtual Image outputImage() const = 0;
    /// The output for `input` in place of "inputImage", leaving this filter untouched.
    Image outputImage(const Image& input) const;

    virtual std::shared_ptr<Filter> clone() const = 0;

    /// Why outputImage() made nothing, when the filter knows more than "no
    /// image" (an asset it needs is missing); empty otherwise.
    virtual std::string failureReason() const { return {}; }

protected:
    explicit Filter(std::string name) : name_(std::move(name)) {}
    Image image(std::string_view key) const;
    double number(std::string_view key, double fallback) const;
    Vector vector(std::string_view key, Vector fallback) const;
    Data data(std::string_view key) const;
    /// Makes the keys of the values set so far this filter's known keys: for
    /// filters made outside named(), once their defaults are set.
    void keepDefaultsAsKeys();
    /// Called after a parameter changed, so a filter can keep a parsed form.
    virtual void parameterChanged(std::string_view /*key*/) {}

private:
    std::string name_;
    std::map<std::string, FilterValue, std::less<>> values_;
    std::vector<std::string> keys_;  // the defaults' keys, taken by named()
};

using FilterPtr = std::shared_ptr<Filter>;

/// Parameters by key, for applyingFilter.
using FilterParameters = std::map<std::string, FilterValue, std::less<>>;

/// `image` through the named filter, with these parameters and the filter's
/// defaults for the rest (the platform's "image by applying filter with input
/// parameters"). An unknown name or key, or a filter that yields no image, is
/// an error naming it: a misspelt parameter must not pass as a silent no-op.
Result<Image> applyingFilter(const Image& image, std::string_view name, const FilterParameters& parameters = {});

/// Helper for filters: a subclass that copies itself.
template <class Derived>
class FilterBase : public Filter {
public:
    using Filter::Filter;
    std::shared_ptr<Filter> clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
};

}  // namespace brimlux::imaging
