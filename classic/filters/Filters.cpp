// SPDX-License-Identifier: MIT
#include "classic/filters/Filters.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/AberrationFilter.h"
#include "engine/LutManager.h"
#include "platform/imaging/AssetStore.h"
#include "platform/imaging/CubeStrip.h"

namespace brimlux::classic {

using imaging::Context;
using imaging::FilterParameters;
using imaging::FilterPtr;
using imaging::Image;
using imaging::IRect;
using imaging::kInputBackgroundImageKey;
using imaging::kInputImageKey;
using imaging::Vector;

namespace {

// Renders the classic looks. recipe maps a FilterTypeO to a function that builds a filter chain on
// the source image and renders it to a bitmap in the caller's context. Plain chains go through
// simpleChain and the dusty ones through dustChain, while cubeFilter and cubeFilter7 set up their
// one filter by hand. The supporting operations at the end build the colour cubes and prepare the
// dust textures. The only changeable state kept here is this screen scale, which stretchedDust
// reads; it is atomic so that it may be set on one thread while another renders.
std::atomic<double> gMainScreenScale{1.0};

// Puts the look's name in front of the reason, as in "filter3: the vignette made no image", so
// that an error from a shared helper still tells which look failed.
RecipeResult failed(std::string_view recipe, const std::string& why) {
    return RecipeResult::failure(std::string(recipe) + ": " + why);
}

// The last step of every look: turns a missing bitmap into a failure, so a successful result
// always holds one. The rect decides the size of the output.
RecipeResult rendered(std::string_view recipe, const Context& context, const Image& image, const IRect& rect) {
    auto bitmap = context.createBitmap(image, rect);
    if (!bitmap) return failed(recipe, "the render made no bitmap");
    return bitmap;
}

// One filter of a simple chain, by name. Empty parameters leave the filter at its defaults; the
// input image is not listed, because simpleChain supplies it.
struct Step {
    const char* filter;
    FilterParameters parameters;
};

/// The steps one after another on the running image, rendered over the final
/// image's own extent (a step that changes the extent changes the bitmap).
RecipeResult simpleChain(std::string_view recipe, const Image& source, const Context& context,
                         std::initializer_list<Step> steps) {
    // Each step's output becomes the next step's input, and the first step that fails ends the
    // chain with nothing rendered.
    Image running = source;
    for (const Step& step : steps) {
        auto next = imaging::applyingFilter(running, step.filter, step.parameters);
        if (!next) return failed(recipe, next.error());
        running = std::move(next).value();
    }
    return rendered(recipe, context, running, running.extent());
}

// How the texture is prepared before blending: each axis scaled to a canvas, taken at its own
// size, the same but passed through a colour matrix, or scaled evenly, cropped to the photo and
// made half transparent.
enum class DustKind { stretched, raw, rawThroughMatrix, fitted };

// What sets one dusty look apart from another: the lookup image for its colour cube, the
// aberration's blur, the dust texture and how that texture is prepared.
struct DustChain {
    const char* lookupImage;
    int blur;
    const char* texture;
    DustKind kind;
};

// The photo's size matters only to the stretched and fitted kinds; the raw kinds ignore w and h.
Result<Image> dustImage(const DustChain& chain, int w, int h) {
    switch (chain.kind) {
        case DustKind::stretched: return Filters::stretchedDust(chain.texture, w, h);
        case DustKind::raw: return Filters::rawDust(chain.texture);
        case DustKind::rawThroughMatrix: {
            auto raw = Filters::rawDust(chain.texture);
            if (!raw) return raw;
            // An identity alpha row: the chain keeps the step, the pixels stay as they are.
            return imaging::applyingFilter(*raw, "CIColorMatrix", {{"inputAVector", Vector::of(0, 0, 0, 1)}});
        }
        case DustKind::fitted: return Filters::classicDustOverlay(chain.texture, w, h);
    }
    return Result<Image>::failure("unknown dust kind");
}

/// Cube, aberration, vignette, then the dust lightened over them, rendered over
/// the source's extent whatever the dust's size.
RecipeResult dustChain(std::string_view recipe, const DustChain& chain, const Image& source, const Context& context) {
    // Taken from the source before any filter runs, because both the dust and the final render are
    // measured against the photo and not against an intermediate image.
    const IRect sourceExtent = source.extent();
    auto cube = Filters::colorCubeFilter(chain.lookupImage);
    if (!cube) return failed(recipe, cube.error());
    (*cube)->setValue(kInputImageKey, source);
    const Image c = (*cube)->outputImage();
    if (!c) return failed(recipe, std::string("the colour cube of \"") + chain.lookupImage + "\" made no image");

    // Takes its size from the cube's output. The single sample and the blur are set here, while
    // inputStart, which cubeFilter7 sets, stays at its default.
    engine::AberrationFilter aberration;
    aberration.setValue("inputSize", Vector::of(c.extent().w, c.extent().h));
    aberration.setValue("inputSampleCount", 1.0);
    aberration.setValue("inputBlur", double(chain.blur));
    const Image a = aberration.outputImage(c);
    if (!a) return failed(recipe, "the aberration filter made no image");

    auto vignette = imaging::Filter::named("CIVignette");
    if (!vignette) return failed(recipe, "no filter named \"CIVignette\"");
    vignette->setValue(kInputImageKey, a);
    // A quarter of width plus height, which is half the average side, so the vignette grows with
    // the photo: 4000 by 3000 gives 7000 * 0.25 = 1750.
    vignette->setValue("inputRadius", (a.extent().w + a.extent().h) * 0.25);
    vignette->setValue("inputIntensity", 0.1);
    const Image v = vignette->outputImage();
    if (!v) return failed(recipe, "the vignette made no image");

    auto dust = dustImage(chain, sourceExtent.w, sourceExtent.h);
    if (!dust) return failed(recipe, dust.error());

    // The dust is the input and the toned photo the background. Lighten keeps the brighter value
    // of each channel, so dark areas of the texture leave the photo as it is and only bright marks
    // show.
    auto blend = imaging::applyingFilter(*dust, "CILightenBlendMode", {{kInputBackgroundImageKey, v}});
    if (!blend) return failed(recipe, blend.error());
    // Starts at 0,0 with the source's size, so the source is expected to have its origin there.
    // Dust that reaches beyond the photo is cut off.
    return rendered(recipe, context, *blend, IRect{0, 0, sourceExtent.w, sourceExtent.h});
}

}  // namespace

// Only picks the function; nothing is loaded or rendered until the caller invokes it with an image
// and a context. A new look needs its case here as well as in nameOf and kAllFilterTypeO.
FilterRecipe Filters::recipe(FilterTypeO filter) {
    switch (filter) {
        case FilterTypeO::instantChrome: return &Filters::instantChrome;
        case FilterTypeO::huePurpleAdjust: return &Filters::huePurpleAdjust;
        case FilterTypeO::huePurpleChrome: return &Filters::huePurpleChrome;
        case FilterTypeO::hueGreenSepia: return &Filters::hueGreenSepia;
        case FilterTypeO::sharpenLuminanceFade: return &Filters::sharpenLuminanceFade;
        case FilterTypeO::transferFade: return &Filters::transferFade;
        case FilterTypeO::unsharpMaskMono: return &Filters::unsharpMaskMono;
        case FilterTypeO::unsharpMaskMonochrome: return &Filters::unsharpMaskMonochrome;
        case FilterTypeO::gammaExposureColorControls: return &Filters::gammaExposureColorControls;
        case FilterTypeO::chromeFadeUnsharpMaskColorControls: return &Filters::chromeFadeUnsharpMaskColorControls;
        case FilterTypeO::sepiaColorControlsMatrix: return &Filters::sepiaColorControlsMatrix;
        case FilterTypeO::cubeFilter: return &Filters::cubeFilter;
        case FilterTypeO::cubeFilter1: return &Filters::cubeFilter1;
        case FilterTypeO::cubeFilter2: return &Filters::cubeFilter2;
        case FilterTypeO::cubeFilter3: return &Filters::cubeFilter3;
        case FilterTypeO::cubeFilter4: return &Filters::cubeFilter4;
        case FilterTypeO::cubeFilter5: return &Filters::cubeFilter5;
        case FilterTypeO::cubeFilter6: return &Filters::cubeFilter6;
        case FilterTypeO::cubeFilter7: return &Filters::cubeFilter7;
        case FilterTypeO::filter1: return &Filters::filter1;
        case FilterTypeO::filter2: return &Filters::filter2;
        case FilterTypeO::filter3: return &Filters::filter3;
        case FilterTypeO::filter4: return &Filters::filter4;
        case FilterTypeO::filter5: return &Filters::filter5;
        case FilterTypeO::filter6: return &Filters::filter6;
        case FilterTypeO::filter7: return &Filters::filter7;
        case FilterTypeO::filter8: return &Filters::filter8;
        case FilterTypeO::filter9: return &Filters::filter9;
        case FilterTypeO::filter10: return &Filters::filter10;
        case FilterTypeO::filter11: return &Filters::filter11;
    }
    // A value outside the enumerators still gets a callable recipe, whereas nameOf answers the
    // same value with an empty name.
    return &Filters::instantChrome;
}

// --- simple chains ---------------------------------------------------------

RecipeResult Filters::instantChrome(const Image& image, const Context& context) {
    // The order counts: Instant works on colours that Chrome has already changed, and swapping the
    // two would give another look.
    return simpleChain("instantChrome", image, context, {{"CIPhotoEffectChrome", {}}, {"CIPhotoEffectInstant", {}}});
}

RecipeResult Filters::huePurpleAdjust(const Image& image, const Context& context) {
    // The angle is in radians, so -0.4 turns the hues by about -23 degrees.
    return simpleChain("huePurpleAdjust", image, context, {{"CIHueAdjust", {{"inputAngle", -0.4}}}});
}

RecipeResult Filters::huePurpleChrome(const Image& image, const Context& context) {
    // Half the turn of huePurpleAdjust, about -11.5 degrees, made before the chrome effect so that
    // the effect sees the turned hues.
    return simpleChain("huePurpleChrome", image, context, {{"CIHueAdjust", {{"inputAngle", -0.2}}}, {"CIPhotoEffectChrome", {}}});
}

RecipeResult Filters::hueGreenSepia(const Image& image, const Context& context) {
    // No hue filter takes part: a 40 percent sepia comes first, then a negative vibrance that
    // mutes what colour is left.
    return simpleChain("hueGreenSepia", image, context,
                       {{"CISepiaTone", {{"inputIntensity", 0.4}}}, {"CIVibrance", {{"inputAmount", -0.36}}}});
}

RecipeResult Filters::sharpenLuminanceFade(const Image& image, const Context& context) {
    // The radius is the integer 12 in the original chain; as a parameter it is the number 12.
    return simpleChain("sharpenLuminanceFade", image, context,
                       {{"CISharpenLuminance", {{"inputSharpness", 0.135}, {"inputRadius", 12.0}}}, {"CIPhotoEffectFade", {}}});
}

RecipeResult Filters::transferFade(const Image& image, const Context& context) {
    return simpleChain("transferFade", image, context, {{"CIPhotoEffectTransfer", {}}, {"CIPhotoEffectFade", {}}});
}

RecipeResult Filters::unsharpMaskMono(const Image& image, const Context& context) {
    // Sharpens at the filter's default radius and intensity, then drops the colour.
    // unsharpMaskMonochrome differs only in its second step, which tints with that filter's
    // default colour.
    return simpleChain("unsharpMaskMono", image, context, {{"CIUnsharpMask", {}}, {"CIPhotoEffectMono", {}}});
}

RecipeResult Filters::unsharpMaskMonochrome(const Image& image, const Context& context) {
    return simpleChain("unsharpMaskMonochrome", image, context, {{"CIUnsharpMask", {}}, {"CIColorMonochrome", {}}});
}

RecipeResult Filters::gammaExposureColorControls(const Image& image, const Context& context) {
    // Gamma and exposure darken before the colour controls lift the result again. A value of 0.5
    // becomes 0.5^1.2, about 0.44; half a stop less multiplies that by about 0.71, giving 0.31;
    // only then do brightness and contrast act.
    return simpleChain("gammaExposureColorControls", image, context,
                       {{"CIGammaAdjust", {{"inputPower", 1.2}}},
                        {"CIExposureAdjust", {{"inputEV", -0.5}}},
                        {"CIColorControls", {{"inputSaturation", 1.2}, {"inputBrightness", 0.1}, {"inputContrast", 1.2}}}});
}

RecipeResult Filters::chromeFadeUnsharpMaskColorControls(const Image& image, const Context& context) {
    return simpleChain("chromeFadeUnsharpMaskColorControls", image, context,
                       {{"CIPhotoEffectChrome", {}},
                        {"CIPhotoEffectFade", {}},
                        {"CIUnsharpMask", {}},
                        {"CIColorControls", {{"inputSaturation", 1.5}, {"inputBrightness", -0.05}, {"inputContrast", 0.9}}}});
}

// The matrix runs last, on the toned colours, and ignores their blue. Red 0.5 and green 0.3 come
// out as red 0.55, green 0.3 and blue -0.5 - 3 = -3.5, so a colour without negative parts never
// keeps any blue above zero.
RecipeResult Filters::sepiaColorControlsMatrix(const Image& image, const Context& context) {
    // The matrix keeps its default alpha row and bias: blue becomes -red - 10 green.
    return simpleChain("sepiaColorControlsMatrix", image, context,
                       {{"CISepiaTone", {{"inputIntensity", 0.302}}},
                        {"CIColorControls", {{"inputSaturation", 0.803}, {"inputBrightness", 0.0}, {"inputContrast", 1.058}}},
                        {"CIColorMatrix",
                         {{"inputRVector", Vector::of(1.1, 0, 0, 0)},
                          {"inputGVector", Vector::of(0, 1, 0, 0)},
                          {"inputBVector", Vector::of(-1, -10, 0, 0)}}}});
}

// The colour cube alone, without aberration, vignette or dust. It reads "colorLUT-2" as a strip
// through the asset store, while the dust chains pass the same name to the lookup loader in
// colorCubeFilter.
RecipeResult Filters::cubeFilter(const Image& image, const Context& context) {
    auto cube = colorCubeFilterFromStrip("colorLUT-2");
    if (!cube) return failed("cubeFilter", cube.error());
    (*cube)->setValue(kInputImageKey, image);
    const Image out = (*cube)->outputImage();
    if (!out) return failed("cubeFilter", "the strip cube made no image");
    return rendered("cubeFilter", context, out, out.extent());
}

// Uses no colour cube: aberration is the whole look. The filter is told a size of nine tenths of
// the photo, 3600 by 2700 for 4000 by 3000, and takes eight samples with a blur of 20, against one
// sample and a blur of at most 5 in the dust chains.
RecipeResult Filters::cubeFilter7(const Image& image, const Context& context) {
    const IRect e = image.extent();
    engine::AberrationFilter aberration;
    aberration.setValue("inputSize", Vector::of(0.9 * e.w, 0.9 * e.h));
    aberration.setValue("inputSampleCount", 8.0);
    aberration.setValue("inputStart", 0.35);
    aberration.setValue("inputBlur", 20.0);
    const Image out = aberration.outputImage(image);
    if (!out) return failed("cubeFilter7", "the aberration filter made no image");
    return rendered("cubeFilter7", context, out, out.extent());
}

// --- dust chains -------------------------------------------------------------

RecipeResult Filters::cubeFilter1(const Image& image, const Context& context) {
    // The one look with stretched dust, and so the one whose result depends on mainScreenScale.
    return dustChain("cubeFilter1", {"colorLUT-2", 5, "dust-g", DustKind::stretched}, image, context);
}
RecipeResult Filters::cubeFilter2(const Image& image, const Context& context) {
    return dustChain("cubeFilter2", {"L1", 5, "dust-6", DustKind::raw}, image, context);
}
RecipeResult Filters::cubeFilter3(const Image& image, const Context& context) {
    return dustChain("cubeFilter3", {"L2", 5, "dust-g", DustKind::raw}, image, context);
}
RecipeResult Filters::cubeFilter4(const Image& image, const Context& context) {
    return dustChain("cubeFilter4", {"L3", 5, "dust-g", DustKind::raw}, image, context);
}
RecipeResult Filters::cubeFilter5(const Image& image, const Context& context) {
    // The only dust chain with a blur of 0; the aberration step still runs.
    return dustChain("cubeFilter5", {"L4", 0, "dust-g", DustKind::raw}, image, context);
}
RecipeResult Filters::cubeFilter6(const Image& image, const Context& context) {
    // Shares its lookup image, blur and texture with cubeFilter1; only the preparation of the dust
    // differs.
    return dustChain("cubeFilter6", {"colorLUT-2", 5, "dust-g", DustKind::rawThroughMatrix}, image, context);
}
RecipeResult Filters::filter1(const Image& image, const Context& context) {
    // From here to filter11 the looks share the blur of 5 and the fitted dust. Each takes the
    // lookup image of its own number, L1 to L11, and they differ otherwise only in the texture,
    // several of which serve more than one look.
    return dustChain("filter1", {"L1", 5, "dust-1", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter2(const Image& image, const Context& context) {
    return dustChain("filter2", {"L2", 5, "dust-9", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter3(const Image& image, const Context& context) {
    return dustChain("filter3", {"L3", 5, "dust-9", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter4(const Image& image, const Context& context) {
    return dustChain("filter4", {"L4", 5, "dust-8", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter5(const Image& image, const Context& context) {
    return dustChain("filter5", {"L5", 5, "dust-7", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter6(const Image& image, const Context& context) {
    return dustChain("filter6", {"L6", 5, "dust-2", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter7(const Image& image, const Context& context) {
    return dustChain("filter7", {"L7", 5, "dust-3", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter8(const Image& image, const Context& context) {
    return dustChain("filter8", {"L8", 5, "dust-4", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter9(const Image& image, const Context& context) {
    return dustChain("filter9", {"L9", 5, "dust-1", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter10(const Image& image, const Context& context) {
    return dustChain("filter10", {"L10", 5, "dust-2", DustKind::fitted}, image, context);
}
RecipeResult Filters::filter11(const Image& image, const Context& context) {
    return dustChain("filter11", {"L11", 5, "dust-3", DustKind::fitted}, image, context);
}

// --- supporting operations ---------------------------------------------------

Result<FilterPtr> Filters::colorCubeFilter(const std::string& lutImageName) {
    // Built anew on every call, as the classic chains always did: never the loader's cache.
    return engine::LutManager::colorCubeFilterOrError(lutImageName);
}

// Loads the strip by name and leaves the rest to the overload below, passing a label such as strip
// "colorLUT-2" for it to use in error texts.
Result<FilterPtr> Filters::colorCubeFilterFromStrip(const std::string& imageName) {
    auto picture = imaging::AssetStore::stripNamed(imageName);
    if (!picture) return Result<FilterPtr>::failure(picture.error());
    return colorCubeFilterFromStrip(*picture, "strip \"" + imageName + "\"");
}

// Empty pictures are turned away first, because the bitmap is dereferenced right after. The label
// in what goes to the strip reader too, so its errors can name the strip.
Result<FilterPtr> Filters::colorCubeFilterFromStrip(const imaging::Picture& strip, const std::string& what) {
    if (strip.empty()) return Result<FilterPtr>::failure(what + ": no image");
    auto cube = imaging::cubeFromStrip(*strip.bitmap(), what);
    if (!cube) return Result<FilterPtr>::failure(cube.error());
    auto filter = imaging::Filter::named("CIColorCube");
    // The data and the dimension have to agree, since CIColorCube expects dimension cubed RGBA
    // entries of floats; a dimension of 64 means 262144 entries. Taking both from the same cube
    // keeps them in step.
    filter->setValue("inputCubeData", cube->data);
    filter->setValue("inputCubeDimension", double(cube->dimension));
    return filter;
}

// Describes a square as wide as the photo's longer side and the offset that centres the photo in
// it. At scale 1, a photo of 3000 by 4000 gives side 4000, offX (4000 - 3000) * 0.5 = 500 and offY
// 0; scale 2 doubles the offset to 1000. A square photo takes the second return, with both offsets
// 0.
DustCrop Filters::classicDustCrop(int width, int height, double scale) {
    if (height > width) return {double(height), (height - width) * 0.5 * scale, 0.0};
    return {double(width), 0.0, (width - height) * 0.5 * scale};
}

// Scales the texture evenly until its width covers the photo's longer side, cuts the photo's size
// out of it and halves its opacity. With a texture of scale 1 that is 1000 wide and a photo of
// 4000 by 3000, the factor is 4000 / 1000 = 4 and the cut starts at 0,500. Only the width is
// fitted, so the texture has to be about square to cover the photo.
Result<Image> Filters::classicDustOverlay(const std::string& imageName, int width, int height) {
    using R = Result<Image>;
    if (width <= 0 || height <= 0) return R::failure("dust \"" + imageName + "\": no size to fit");
    auto texture = imaging::AssetStore::imageNamed(imageName);
    if (!texture) return R::failure(texture.error());
    const double s = texture->scale();
    const double pointWidth = texture->width();
    const DustCrop crop = classicDustCrop(width, height, s);

    auto scaled = imaging::applyingFilter(Image::fromPicture(*texture), "CILanczosScaleTransform",
                                          {{"inputScale", s * crop.side / pointWidth}, {"inputAspectRatio", 1.0}});
    if (!scaled) return R::failure(scaled.error());
    // A default context of its own, as the chain always cut its dust: linear light.
    const Context cutter;
    // Rendering the cut into a bitmap of its own drops the crop offset, so that the overlay lines
    // up with a photo whose origin is 0,0.
    auto cut = cutter.createBitmap(*scaled, imaging::Rect{crop.offX, crop.offY, double(width), double(height)});
    if (!cut) return R::failure("dust \"" + imageName + "\": the crop made no bitmap");
    // The alpha row halves the opacity, so the dust lightens at half strength: opaque dust of 0.9
    // over a photo value of 0.5 gives 0.5 * 0.5 + 0.5 * 0.9 = 0.7 instead of 0.9.
    return imaging::applyingFilter(Image::fromBitmap(cut), "CIColorMatrix", {{"inputAVector", Vector::of(0, 0, 0, 0.5)}});
}

Result<Image> Filters::stretchedDust(const std::string& imageName, int width, int height) {
    using R = Result<Image>;
    if (width <= 0 || height <= 0) return R::failure("dust \"" + imageName + "\": no size to draw into");
    auto texture = imaging::AssetStore::imageNamed(imageName);
    if (!texture) return R::failure(texture.error());
    const double s = mainScreenScale();
    // The canvas is the photo's size times the screen scale, rounded: 1000 by 500 at scale 2 makes
    // 2000 by 1000. Above scale 1 the dust is thus larger than the photo, and dustChain's render
    // keeps only the part over it.
    const int canvasW = int(std::lround(s * width)), canvasH = int(std::lround(s * height));
    // Drawn into the whole canvas: each axis scaled on its own.
    const double sy = double(canvasH) / texture->pixelHeight();
    const double sx = double(canvasW) / texture->pixelWidth();
    // inputScale is the vertical factor, and the aspect ratio multiplies it for the horizontal
    // one. A 500 by 500 texture on a 2000 by 1000 canvas has sy 2 and sx 4, so the ratio is 2 and
    // the width grows by 2 * 2 = 4.
    auto drawn = imaging::applyingFilter(Image::fromPicture(*texture), "CILanczosScaleTransform",
                                         {{"inputScale", sy}, {"inputAspectRatio", sx / sy}});
    if (!drawn) return R::failure(drawn.error());
    // Resampling may leave an extent slightly off the canvas; the crop keeps it from reaching
    // past.
    return drawn->cropped(IRect{0, 0, canvasW, canvasH});
}

// Leaves the texture at its own size, so the marks cover a smaller share of a large photo than of
// a small one.
Result<Image> Filters::rawDust(const std::string& imageName) {
    auto texture = imaging::AssetStore::imageNamed(imageName);
    if (!texture) return Result<Image>::failure(texture.error());
    return Image::fromPicture(*texture);
}

// Zero, negative and NaN scales all fail the comparison and become 1.0; a scale of 0 would
// otherwise give stretchedDust a canvas without pixels.
void Filters::setMainScreenScale(double scale) { gMainScreenScale = scale > 0 ? scale : 1.0; }
double Filters::mainScreenScale() { return gMainScreenScale; }

}  // namespace brimlux::classic
