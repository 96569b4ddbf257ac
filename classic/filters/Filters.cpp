// SPDX-License-Identifier: MIT
#include "Filters.h"

#include <atomic>

namespace brimlux::classic {

using imaging::Context;
using imaging::Image;

namespace {
RecipeResult notYet(const char* what) { return RecipeResult::failure(std::string(what) + ": not built yet"); }
std::atomic<double> gScreenScale{1.0};
}  // namespace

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
    return &Filters::instantChrome;
}

RecipeResult Filters::instantChrome(const Image&, const Context&) { return notYet("instantChrome"); }
RecipeResult Filters::huePurpleAdjust(const Image&, const Context&) { return notYet("huePurpleAdjust"); }
RecipeResult Filters::huePurpleChrome(const Image&, const Context&) { return notYet("huePurpleChrome"); }
RecipeResult Filters::hueGreenSepia(const Image&, const Context&) { return notYet("hueGreenSepia"); }
RecipeResult Filters::sharpenLuminanceFade(const Image&, const Context&) { return notYet("sharpenLuminanceFade"); }
RecipeResult Filters::transferFade(const Image&, const Context&) { return notYet("transferFade"); }
RecipeResult Filters::unsharpMaskMono(const Image&, const Context&) { return notYet("unsharpMaskMono"); }
RecipeResult Filters::unsharpMaskMonochrome(const Image&, const Context&) { return notYet("unsharpMaskMonochrome"); }
RecipeResult Filters::gammaExposureColorControls(const Image&, const Context&) { return notYet("gammaExposureColorControls"); }
RecipeResult Filters::chromeFadeUnsharpMaskColorControls(const Image&, const Context&) { return notYet("chromeFadeUnsharpMaskColorControls"); }
RecipeResult Filters::sepiaColorControlsMatrix(const Image&, const Context&) { return notYet("sepiaColorControlsMatrix"); }
RecipeResult Filters::cubeFilter(const Image&, const Context&) { return notYet("cubeFilter"); }
RecipeResult Filters::cubeFilter1(const Image&, const Context&) { return notYet("cubeFilter1"); }
RecipeResult Filters::cubeFilter2(const Image&, const Context&) { return notYet("cubeFilter2"); }
RecipeResult Filters::cubeFilter3(const Image&, const Context&) { return notYet("cubeFilter3"); }
RecipeResult Filters::cubeFilter4(const Image&, const Context&) { return notYet("cubeFilter4"); }
RecipeResult Filters::cubeFilter5(const Image&, const Context&) { return notYet("cubeFilter5"); }
RecipeResult Filters::cubeFilter6(const Image&, const Context&) { return notYet("cubeFilter6"); }
RecipeResult Filters::cubeFilter7(const Image&, const Context&) { return notYet("cubeFilter7"); }
RecipeResult Filters::filter1(const Image&, const Context&) { return notYet("filter1"); }
RecipeResult Filters::filter2(const Image&, const Context&) { return notYet("filter2"); }
RecipeResult Filters::filter3(const Image&, const Context&) { return notYet("filter3"); }
RecipeResult Filters::filter4(const Image&, const Context&) { return notYet("filter4"); }
RecipeResult Filters::filter5(const Image&, const Context&) { return notYet("filter5"); }
RecipeResult Filters::filter6(const Image&, const Context&) { return notYet("filter6"); }
RecipeResult Filters::filter7(const Image&, const Context&) { return notYet("filter7"); }
RecipeResult Filters::filter8(const Image&, const Context&) { return notYet("filter8"); }
RecipeResult Filters::filter9(const Image&, const Context&) { return notYet("filter9"); }
RecipeResult Filters::filter10(const Image&, const Context&) { return notYet("filter10"); }
RecipeResult Filters::filter11(const Image&, const Context&) { return notYet("filter11"); }

Result<imaging::FilterPtr> Filters::colorCubeFilter(const std::string& name) {
    return Result<imaging::FilterPtr>::failure(name + ": not built yet");
}
Result<imaging::FilterPtr> Filters::colorCubeFilterFromStrip(const std::string& name) {
    return Result<imaging::FilterPtr>::failure(name + ": not built yet");
}
Result<imaging::FilterPtr> Filters::colorCubeFilterFromStrip(const imaging::Picture&, const std::string& what) {
    return Result<imaging::FilterPtr>::failure(what + ": not built yet");
}
Result<Image> Filters::classicDustOverlay(const std::string& name, int, int) {
    return Result<Image>::failure(name + ": not built yet");
}
DustCrop Filters::classicDustCrop(int, int, double) { return {}; }
Result<Image> Filters::stretchedDust(const std::string& name, int, int) {
    return Result<Image>::failure(name + ": not built yet");
}
Result<Image> Filters::rawDust(const std::string& name) { return Result<Image>::failure(name + ": not built yet"); }
void Filters::setMainScreenScale(double scale) { gScreenScale = scale > 0 ? scale : 1.0; }
double Filters::mainScreenScale() { return gScreenScale; }

}  // namespace brimlux::classic
