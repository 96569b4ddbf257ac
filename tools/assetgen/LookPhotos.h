// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/Result.h"
#include "tools/assetgen/ColourScience.h"
#include "tools/assetgen/LookStats.h"

namespace brimlux::assetgen {

/// Where Debian's desktop wallpapers install their photographs.
inline constexpr const char* kWallpaperFolder = "/usr/share/wallpapers";

/// A real photograph the looks are judged on: a wallpaper's folder and file.
struct JudgingPhoto {
    const char* folder;  // under the wallpaper folder
    const char* file;    // under <folder>/contents/images
    const char* scene;   // what it shows, for people reading a report
};
/// Foliage, sky, sunset, dusk, night, fog, architecture and a colourful scene.
std::span<const JudgingPhoto> judgingPhotos();

/// A photograph as the engine would see it, reduced to about 256 pixels on its
/// longer side.
Result<imaging::Bitmap> loadJudgingPhoto(const std::string& wallpaperFolder, const JudgingPhoto& photo);

/// The colours of a set of photographs, pooled into cells of 8 device levels
/// per channel (each cell at the mean of its pixels) and weighted so that every
/// photograph counts the same. A mean over these colours is the mean over the
/// photographs' pixels to well under 0.1 ΔE, at a small share of the cost.
struct PhotoColours {
    std::vector<Rgb> colours;
    std::vector<double> weights;  // sum to 1
};
PhotoColours poolPhotoColours(const std::vector<imaging::Bitmap>& photos);

/// Every judging photo from the folder, or a failure naming the first missing.
Result<PhotoColours> loadJudgingPhotoColours(const std::string& wallpaperFolder);

/// A look's answers (CIE Lab) to pooled photo colours.
std::vector<Lab> photoAnswers(const imaging::CubeData& cube, const PhotoColours& colours);

/// Every pair of looks by weighted mean CIEDE2000 between their answers,
/// closest first.
std::vector<LookPair> photoPairsByDistance(const std::vector<std::string>& names, const std::vector<std::vector<Lab>>& answers,
                                           const std::vector<double>& weights);

}  // namespace brimlux::assetgen
