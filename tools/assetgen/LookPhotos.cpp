// SPDX-License-Identifier: MIT
#include "tools/assetgen/LookPhotos.h"

#include <algorithm>
#include <unordered_map>

#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tools/assetgen/LookSheet.h"

namespace brimlux::assetgen {

// Turns a fixed list of photographs into a small weighted set of colours and ranks looks by how
// differently they answer it. Photos are decoded small, turned upright and reduced, then pooled
// into colour cells that a look's cube is sampled on. Answers, colours and weights share one index
// order from pooling to the final pair distances, so none of them may be sorted or filtered alone.
std::span<const JudgingPhoto> judgingPhotos() {
    static constexpr JudgingPhoto kPhotos[] = {
        {"FallenLeaf", "800x600.jpg", "autumn foliage"},
        {"OneStandsOut", "800x600.jpg", "green foliage"},
        {"Path", "800x600.jpg", "forest"},
        {"Kite", "800x600.jpg", "blue sky, clouds"},
        {"EveningGlow", "800x600.jpg", "sunset over boats"},
        {"summer_1am", "800x600.jpg", "dusk over a lake"},
        {"DarkestHour", "800x600.jpg", "night fog"},
        {"ColdRipple", "800x600.jpg", "grey fog, pier"},
        {"Grey", "800x600.jpg", "architecture"},
        {"BytheWater", "800x600.jpg", "warm wood by water"},
        {"ColorfulCups", "2560x1600.jpg", "colourful cups"},
    };
    return kPhotos;
}

Result<imaging::Bitmap> loadJudgingPhoto(const std::string& wallpaperFolder, const JudgingPhoto& photo) {
    const std::string path = wallpaperFolder + "/" + photo.folder + "/contents/images/" + photo.file;
    auto info = imaging::readImageInfo(path);
    if (!info) return Result<imaging::Bitmap>::failure(info.error());
    const int longer = std::max(info->storedWidth, info->storedHeight);
    // Decoding stays at 512 pixels or more on the longer side so the reduction to 256 still
    // averages. From a denominator of 1, a side of 2560 goes to 2 (1280) and 4 (640), then stops
    // because 320 is too small; a side of 800 stays at 1.
    imaging::DecodeOptions options;
    while (options.scaleDenominator < 8 && longer / (options.scaleDenominator * 2) >= 512) options.scaleDenominator *= 2;
    auto decoded = imaging::decodeImageFile(path, options);
    if (!decoded) return Result<imaging::Bitmap>::failure(decoded.error());
    return downscaleToFit(imaging::applyOrientation(*decoded->bitmap, decoded->metadata.orientation), 256);
}

PhotoColours poolPhotoColours(const std::vector<imaging::Bitmap>& photos) {
    struct Cell {
        double r = 0, g = 0, b = 0, weight = 0;
    };
    std::unordered_map<int, Cell> cells;
    for (const imaging::Bitmap& photo : photos) {
        // Dividing by the photo's own pixel count and by the number of photos makes the weights
        // add up to 1 whatever the sizes. With 11 photos, a pixel of a 256x192 one weighs
        // 1/540672.
        const double each = 1.0 / (double(photo.width()) * photo.height() * double(photos.size()));
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const uint8_t* p = photo.pixel(x, y);
                // The key packs the top five bits of each channel: (200, 100, 50) gives 25, 12 and
                // 6, so 25 + 12*32 + 6*1024 = 6553.
                Cell& cell = cells[(p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10];
                cell.r += each * p[0];
                cell.g += each * p[1];
                cell.b += each * p[2];
                cell.weight += each;
            }
    }
    // A hash map's iteration order is unspecified; sorting by the unique key keeps the colour
    // order, and the rounding of later sums, repeatable.
    std::vector<std::pair<int, Cell>> ordered(cells.begin(), cells.end());
    std::sort(ordered.begin(), ordered.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    PhotoColours pooled;
    for (const auto& [key, cell] : ordered) {
        // A cell exists only once a pixel has landed in it, so its weight is above zero here.
        const double scale = 1.0 / (255.0 * cell.weight);
        pooled.colours.push_back({cell.r * scale, cell.g * scale, cell.b * scale});
        pooled.weights.push_back(cell.weight);
    }
    return pooled;
}

Result<PhotoColours> loadJudgingPhotoColours(const std::string& wallpaperFolder) {
    std::vector<imaging::Bitmap> photos;
    for (const JudgingPhoto& photo : judgingPhotos()) {
        auto bitmap = loadJudgingPhoto(wallpaperFolder, photo);
        if (!bitmap) return Result<PhotoColours>::failure(bitmap.error());
        photos.push_back(std::move(bitmap).value());
    }
    return poolPhotoColours(photos);
}

std::vector<Lab> photoAnswers(const imaging::CubeData& cube, const PhotoColours& colours) {
    std::vector<Lab> answers;
    answers.reserve(colours.colours.size());
    for (const Rgb& c : colours.colours) {
        const auto s = cube.sample(float(c.r), float(c.g), float(c.b));
        answers.push_back(labFromRgb({s[0], s[1], s[2]}));
    }
    return answers;
}

std::vector<LookPair> photoPairsByDistance(const std::vector<std::string>& names, const std::vector<std::vector<Lab>>& answers,
                                           const std::vector<double>& weights) {
    std::vector<LookPair> pairs;
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            double sum = 0;
            // The weights already sum to 1, so this sum is the mean and needs no division.
            for (size_t k = 0; k < weights.size(); ++k) sum += weights[k] * deltaE2000(answers[i][k], answers[j][k]);
            pairs.push_back({names[i], names[j], sum});
        }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const LookPair& a, const LookPair& b) { return a.meanDeltaE < b.meanDeltaE; });
    return pairs;
}

}  // namespace brimlux::assetgen
