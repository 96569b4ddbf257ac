// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "classic/filters/FilterTypeO.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

namespace brimlux::classic {

/// What a recipe returns: the rendered bitmap, or the reason there is none (a
/// lookup image or dust texture missing from the assets, a filter name the
/// imaging layer lacks, a render that produced nothing). Callers show the
/// message instead of stopping the application.
using RecipeResult = Result<imaging::BitmapPtr>;

/// A classic look: source image (extent from (0, 0)) and the caller's context in,
/// bitmap out. A plain function pointer: it holds nothing, so it can be kept and
/// called from any thread any number of times.
using FilterRecipe = RecipeResult (*)(const imaging::Image& image, const imaging::Context& context);

/// Where fitted dust is cut from the scaled texture (in pixels, origin at the
/// lower-left corner), and the side the texture is scaled to.
struct DustCrop {
    double side = 0;
    double offX = 0;
    double offY = 0;
};

/// The classic recipes. No state, no instances: every call builds its filters,
/// cubes and dust afresh.
class Filters {
public:
    Filters() = delete;

    /// The recipe of that case; total over the 30 cases.
    static FilterRecipe recipe(FilterTypeO filter);

    // One recipe per case, named after it.
    static RecipeResult instantChrome(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult huePurpleAdjust(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult huePurpleChrome(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult hueGreenSepia(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult sharpenLuminanceFade(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult transferFade(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult unsharpMaskMono(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult unsharpMaskMonochrome(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult gammaExposureColorControls(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult chromeFadeUnsharpMaskColorControls(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult sepiaColorControlsMatrix(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter1(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter2(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter3(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter4(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter5(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter6(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult cubeFilter7(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter1(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter2(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter3(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter4(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter5(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter6(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter7(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter8(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter9(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter10(const imaging::Image& image, const imaging::Context& context);
    static RecipeResult filter11(const imaging::Image& image, const imaging::Context& context);

    /// A new "CIColorCube" of dimension 64 from a 512 × 512 lookup image, built
    /// as the engine's cube loader builds it but never taken from its cache.
    static Result<imaging::FilterPtr> colorCubeFilter(const std::string& lutImageName);

    /// A new "CIColorCube" whose dimension n is the shorter side of the named
    /// image, read as n tiles of n × n in one row or one column (tile = blue,
    /// column = red, row = green). Anything that is not such a strip is refused.
    static Result<imaging::FilterPtr> colorCubeFilterFromStrip(const std::string& imageName);
    /// The same from a picture already loaded; `what` names it in errors.
    static Result<imaging::FilterPtr> colorCubeFilterFromStrip(const imaging::Picture& strip, const std::string& what);

    /// The dust texture scaled so its width covers the longer side of a
    /// width × height photo, centre-cropped to width × height, at half opacity.
    /// Extent (0, 0, width, height).
    static Result<imaging::Image> classicDustOverlay(const std::string& imageName, int width, int height);
    /// Where classicDustOverlay cuts, for a texture of `scale` pixels per point.
    static DustCrop classicDustCrop(int width, int height, double scale);

    /// The texture drawn into (0, 0, width, height) points of a canvas at the
    /// main screen's scale s: an image of s·width × s·height pixels.
    static Result<imaging::Image> stretchedDust(const std::string& imageName, int width, int height);
    /// The texture exactly as loaded: its own pixel size, origin (0, 0).
    static Result<imaging::Image> rawDust(const std::string& imageName);

    /// The main screen's scale (pixels per point) that stretched dust draws at;
    /// the application sets it once from its primary screen, tools leave 1.
    static void setMainScreenScale(double scale);
    static double mainScreenScale();
};

}  // namespace brimlux::classic
