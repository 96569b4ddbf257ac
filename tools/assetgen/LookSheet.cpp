// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/imaging/ContactSheet.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/LookCatalog.h"
#include "tools/assetgen/LookRecipe.h"
#include "tools/assetgen/LookStats.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

// Renders a photo through the catalog's looks as a labelled contact sheet, and draws a synthetic
// chart to judge looks on. For the sheet, the photo is decoded small, turned upright and reduced
// once; each look's lookup image then becomes a cube that is applied to that shared picture.
// Pixels are treated as premultiplied by alpha, so colour is divided by alpha before the lookup
// and multiplied by it afterwards. The area-averaging reduction here also serves the judging
// photos.
imaging::Bitmap applyCube(const imaging::Bitmap& source, const imaging::CubeData& cube) {
    imaging::Bitmap out(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const uint8_t* s = source.pixel(x, y);
            uint8_t* d = out.pixel(x, y);
            const float alpha = s[3] / 255.0f;
            // Leaves before the division by alpha below, which would otherwise divide by zero.
            if (alpha <= 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // The cube expects straight colour: a stored 64 at alpha 128 is looked up as 0.5, not
            // 0.25.
            const auto c = cube.sample(s[0] / 255.0f / alpha, s[1] / 255.0f / alpha, s[2] / 255.0f / alpha);
            for (int i = 0; i < 3; ++i) d[i] = uint8_t(std::lround(std::clamp(c[size_t(i)] * alpha, 0.0f, 1.0f) * 255));
            d[3] = s[3];
        }
    }
    return out;
}

Result<imaging::Bitmap> loadPhoto(const std::string& path, int tileSize) {
    auto info = imaging::readImageInfo(path);
    if (!info) return Result<imaging::Bitmap>::failure(info.error());
    // Decode small where the codec can, but never below twice the tile, so
    // the final reduction still averages.
    const int longer = std::max(info->storedWidth, info->storedHeight);
    // With 300-pixel tiles the limit is 600, so a side of 4000 ends at denominator 4 (1000
    // pixels), since 8 would leave 500.
    int denominator = 1;
    while (denominator < 8 && longer / (denominator * 2) >= 2 * tileSize) denominator *= 2;
    imaging::DecodeOptions options;
    options.scaleDenominator = denominator;
    auto decoded = imaging::decodeImageFile(path, options);
    if (!decoded) return Result<imaging::Bitmap>::failure(decoded.error());
    const imaging::Bitmap upright = imaging::applyOrientation(*decoded->bitmap, decoded->metadata.orientation);
    return downscaleToFit(upright, tileSize);
}

}  // namespace

imaging::Bitmap downscaleToFit(const imaging::Bitmap& image, int maxSide) {
    const int longer = std::max(image.width(), image.height());
    // Images that already fit come back at their own size; nothing is enlarged.
    if (longer <= maxSide) return image;
    const double factor = double(longer) / maxSide;
    // The floor of 1 keeps very thin images from vanishing: 1000x1 fitted to 256 would otherwise
    // round to a height of 0.
    const int w = std::max(1, int(std::lround(image.width() / factor)));
    const int h = std::max(1, int(std::lround(image.height() / factor)));
    // The rounded sizes no longer match the common factor exactly, so each axis gets its own step
    // and the output still spans the whole source.
    const double fx = double(image.width()) / w, fy = double(image.height()) / h;
    imaging::Bitmap out(w, h);
    for (int y = 0; y < h; ++y) {
        const double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * fx, x1 = (x + 1) * fx;
            double sum[4] = {0, 0, 0, 0}, total = 0;
            // Source pixels count by the share of them the output pixel covers. At a step of
            // 3.125, output column 1 spans 3.125 to 6.25 and takes columns 3 to 6 with weights
            // 0.875, 1, 1 and 0.25. The bound on the image size guards against a span end rounded
            // just past the edge.
            for (int sy = int(y0); sy < std::min(int(std::ceil(y1)), image.height()); ++sy) {
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                for (int sx = int(x0); sx < std::min(int(std::ceil(x1)), image.width()); ++sx) {
                    const double wgt = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
                    const uint8_t* p = image.pixel(sx, sy);
                    for (int c = 0; c < 4; ++c) sum[c] += wgt * p[c];
                    total += wgt;
                }
            }
            uint8_t* d = out.pixel(x, y);
            // Dividing by the weights actually gathered keeps a flat area at its exact value.
            // Averaging premultiplied channels also keeps transparent pixels from tinting their
            // neighbours.
            for (int c = 0; c < 4; ++c) d[c] = uint8_t(std::lround(sum[c] / total));
        }
    }
    return out;
}

imaging::Bitmap renderSkinChart() {
    constexpr int width = 640, height = 480;
    imaging::Bitmap chart(width, height);
    auto put = [&](int x, int y, const Rgb& c) {
        uint8_t* p = chart.pixel(x, y);
        p[0] = uint8_t(std::lround(clamp01(c.r) * 255));
        p[1] = uint8_t(std::lround(clamp01(c.g) * 255));
        p[2] = uint8_t(std::lround(clamp01(c.b) * 255));
        p[3] = 255;
    };
    auto along = [](const std::vector<Rgb>& stops, double t) {
        const double at = t * double(stops.size() - 1);
        // Capping the index lets t = 1 land on the last stop with f = 1 instead of reading past
        // it. With four stops, t = 0.5 gives 1.5: halfway between stops 1 and 2. At least two
        // stops are needed.
        const size_t i = std::min(size_t(at), stops.size() - 2);
        const double f = at - double(i);
        const Rgb& a = stops[i];
        const Rgb& b = stops[i + 1];
        return Rgb{a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
    };
    // Rows: skin patches, grey ramp, two hue sweeps, sky, leaf, yellows.
    const auto tones = skinRange();
    const auto gradients = judgingGradients();
    // The names must match those in judgingGradients(); an unknown one draws the first gradient
    // instead of failing.
    auto gradientNamed = [&](std::string_view name) -> const std::vector<Rgb>& {
        for (const Gradient& g : gradients)
            if (g.name == name) return g.stops;
        return gradients.front().stops;
    };
    const auto yellows = saturatedYellows();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 puts the exact end colours in the first and last columns. The
            // skin and yellow rows use integer division instead, giving ten flat patches of 64
            // pixels.
            const double t = double(x) / (width - 1);
            if (y < 140)
                put(x, y, tones[size_t(x * int(tones.size()) / width)]);
            else if (y < 190)
                put(x, y, Rgb{t, t, t});
            else if (y < 240)
                put(x, y, along(gradientNamed("hue sweep"), t));
            else if (y < 290)
                put(x, y, along(gradientNamed("pastel hue sweep"), t));
            else if (y < 340)
                put(x, y, along(gradientNamed("clear sky"), t));
            else if (y < 390)
                put(x, y, along(gradientNamed("backlit leaf"), t));
            else if (y < 430)
                put(x, y, along(gradientNamed("sunset"), t));
            else
                put(x, y, yellows[size_t(x * int(yellows.size()) / width)]);
        }
    return chart;
}

Result<imaging::Bitmap> renderLookSheet(const LookSheetOptions& options) {
    auto photo = loadPhoto(options.photo, options.tileSize);
    if (!photo) return photo;
    // One shared, constant copy serves both as the unfiltered tile and as the source for the
    // looks.
    const auto source = std::make_shared<const imaging::Bitmap>(std::move(photo).value());

    std::vector<imaging::ContactSheetTile> tiles;
    tiles.push_back({source, "Original\n "});
    for (const LookCatalogEntry& entry : lookCatalog()) {
        const std::string name(entry.name);
        // An unreadable lookup image fails the whole sheet, while an unreadable recipe further
        // down merely costs the tile its title.
        auto image = readAssetImage(options.lutFolder + "/" + name + ".png");
        if (!image) return Result<imaging::Bitmap>::failure(image.error());
        auto cube = cubeFromLutImage(**image, name);
        if (!cube) return Result<imaging::Bitmap>::failure(cube.error());
        std::string label = name;
        if (!options.looksFolder.empty())
            if (auto recipe = loadLookRecipe(options.looksFolder, name); recipe && !recipe->title.empty())
                label.append(" ").append(recipe->title);
        // The category comes from the catalog, so it is shown even without a recipe folder.
        label.append("\n").append(categoryName(entry.category));
        tiles.push_back({std::make_shared<const imaging::Bitmap>(applyCube(*source, **cube)), label});
    }
    imaging::ContactSheetLayout layout;
    layout.columns = options.columns;
    // Just the file name goes into the title: 'trip/beach.jpg' becomes 'beach.jpg'.
    const auto slash = options.photo.find_last_of('/');
    layout.title = "Brimlux looks - " + (slash == std::string::npos ? options.photo : options.photo.substr(slash + 1));
    return imaging::makeContactSheet(tiles, layout);
}

}  // namespace brimlux::assetgen
