// SPDX-License-Identifier: MIT
#include "tools/assetgen/Commands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/assetgen/AssetFiles.h"
#include "tools/assetgen/DustStats.h"
#include "tools/assetgen/DustTexture.h"
#include "tools/assetgen/LookCatalog.h"
#include "tools/assetgen/LookPhotos.h"
#include "tools/assetgen/LookSheet.h"
#include "tools/assetgen/LookStats.h"
#include "tools/assetgen/LutImage.h"

namespace brimlux::assetgen {
namespace {

// Carries out the generator's commands: each takes string options with defaults, loads recipes or
// images, then writes PNGs or prints tables, and returns 0, or 1 through fail. The report is the
// largest: collectResponses fills parallel vectors in catalogue order, and the tables after it
// pair them up by index, so their order must not change in between. The commands keep no state
// between calls. Those that write several files stop at the first error and leave the files
// already written in place.
std::string option(const CommandOptions& options, const std::string& key, const std::string& fallback = {}) {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

// With no --only list every name is selected; otherwise the name must equal one of the
// comma-separated items exactly. Spaces are not trimmed, so "a, b" does not select b.
bool selected(const CommandOptions& options, std::string_view name) {
    const std::string only = option(options, "only");
    if (only.empty()) return true;
    // Commas on both sides make the search match whole names: in ",ab,cd," the wanted ",a," is not
    // found, though "a" alone would be.
    std::string list = ",", wanted = ",";
    list.append(only).append(",");
    wanted.append(name).append(",");
    return list.find(wanted) != std::string::npos;
}

// Returns the failing exit code so that a command can report and leave in one statement. The
// message goes to stderr and stays out of a report redirected from stdout.
int fail(const std::string& message) {
    std::fprintf(stderr, "brimlux-assetgen: %s\n", message.c_str());
    return 1;
}

/// The looks' answers on the judging grid, from shipped images or, with
/// --looks, straight from the recipes (handy while tuning them).
bool collectResponses(const CommandOptions& options, std::vector<LookResponse>& responses, std::vector<LookCategory>& categories,
                      std::vector<imaging::CubeDataPtr>& cubes, std::string& error) {
    // When both folders are given, the images win and the recipes are not used here, though
    // reportSmoothSkinYellows still takes its gain from them.
    const std::string lutFolder = option(options, "luts");
    const std::string looksFolder = option(options, "looks");
    for (const LookCatalogEntry& entry : lookCatalog()) {
        const std::string name(entry.name);
        // Starts as a failure only to have a value to declare; both branches below replace it.
        Result<imaging::CubeDataPtr> cube = Result<imaging::CubeDataPtr>::failure("");
        if (!lutFolder.empty()) {
            auto image = readAssetImage(lutFolder + "/" + name + ".png");
            // The comma operator stores the message and then returns false. The vectors may
            // already hold earlier looks at that point, so the caller must not use them after a
            // failure.
            if (!image) return error = image.error(), false;
            cube = cubeFromLutImage(**image, name);
        } else {
            auto recipe = loadCatalogLook(looksFolder, entry);
            if (!recipe) return error = recipe.error(), false;
            // The recipe is rendered to a lookup image and read back, so both sources go through
            // the same image layout and any rounding it brings.
            cube = cubeFromLutImage(renderLutImage(LookTransform(*recipe)), name);
        }
        if (!cube) return error = cube.error(), false;
        // The three vectors grow together, once per look; index i means the same look in each of
        // them for the rest of the report.
        responses.push_back(sampleLook(**cube, name));
        categories.push_back(entry.category);
        cubes.push_back(*cube);
    }
    return true;
}

// A linear search by name. An unknown name gets the first entry instead of an error, which keeps
// the return type a plain reference but needs a catalogue that is not empty. The report's names
// come from the same catalogue, so they are found.
const LookCatalogEntry& catalogEntry(const std::string& name) {
    for (const LookCatalogEntry& entry : lookCatalog())
        if (entry.name == name) return entry;
    return lookCatalog().front();
}

/// Smoothness, the whole skin range and saturated yellows, per look, with
/// the bounds they are held to beside the columns' names.
void reportSmoothSkinYellows(const CommandOptions& options, const std::vector<LookResponse>& looks,
                             const std::vector<imaging::CubeDataPtr>& cubes) {
    // The local gain is judged on the recipes' own values (see localGain).
    std::vector<LookTransform> transforms;
    // With only --luts given, the recipes come from assets/looks. The gain column then describes
    // those recipes, while the other columns describe the images.
    const std::string looksFolder = option(options, "looks", option(options, "luts").empty() ? "" : "assets/looks");
    for (const LookResponse& look : looks) {
        auto recipe = loadCatalogLook(looksFolder, catalogEntry(look.name));
        if (!recipe) {
            std::printf("\nno local gain: %s\n", recipe.error().c_str());
            // One missing recipe drops them all, since a partly filled vector would no longer line
            // up with looks. The rest of the table is still printed, with a default LocalGain in
            // that column.
            transforms.clear();
            break;
        }
        transforms.emplace_back(*recipe);
    }
    std::printf("\n%-4s %-4s %-6s %5s %17s | %11s %5s %11s %5s %5s %5s | %11s %5s %5s\n", "look", "name", "kind", "gain",
                "worst edge", "skin hue", "turn", "C ratio", "lowC", "dL*", "self", "yellow hue", "L*", "share");
    std::printf("%-4s %-4s %-6s %5s %17s | %11s %5s %11s %5s %5s %5s | %11s %5s %5s\n", "", "", "", "<=4", "", "20-100", "<=25",
                "0.5-2", "<=16", "", "<=8", "60-115", "<97", ">=0.6");
    // The minima start very high and the maxima at 0, so the first look in colour replaces them.
    double worstGain = 0, worstTurn = 0, worstRatioLow = 1e9, worstRatioHigh = 0, worstShare = 1e9;
    for (size_t i = 0; i < looks.size(); ++i) {
        const LocalGain gain = transforms.empty() ? LocalGain{} : localGain([&](const Rgb& c) { return transforms[i].apply(c); });
        const GradientEdge edge = worstGradientEdge(*cubes[i]);
        const bool mono = isMonochrome(looks[i]);
        const SkinRangeVerdict skin = skinRangeVerdict(skinRangeAnswers(*cubes[i]));
        const YellowVerdict yellow = yellowVerdict(*cubes[i], summarise(looks[i]));
        const LookCatalogEntry& entry = catalogEntry(looks[i].name);
        char edgeText[32];
        // The gradient's name is cut to 11 characters so that ratio, space and name fit the
        // 17-character column.
        std::snprintf(edgeText, sizeof edgeText, "%.2f %.11s", edge.ratio, edge.gradient.c_str());
        // The display name is passed as length and pointer, so it needs no terminating null. The
        // temporary string around the category name lives until printf has returned.
        std::printf("%-4s %-4.*s %-6.6s %5.2f %17s | ", looks[i].name.c_str(), int(entry.displayName.size()),
                    entry.displayName.data(), std::string(categoryName(entry.category)).c_str(), gain.p999, edgeText);
        // Taken before the monochrome check, so those looks count towards the worst gain but not
        // towards the skin and yellow figures.
        worstGain = std::max(worstGain, gain.p999);
        if (mono) {
            std::printf("(monochrome)\n");
            continue;
        }
        std::printf("%5.1f-%-5.1f %5.1f %5.2f-%-5.2f %5.1f %5.1f %5.1f | %5.1f-%-5.1f %5.1f %5.2f\n", skin.minHue, skin.maxHue,
                    skin.maxHueTurn, skin.minChromaRatio, skin.maxChromaRatio, skin.maxLowChroma, skin.maxLightnessMove,
                    skin.maxSelfieTurn, yellow.minHue, yellow.maxHue, yellow.maxL, yellow.minShare);
        worstTurn = std::max(worstTurn, skin.maxHueTurn);
        worstRatioLow = std::min(worstRatioLow, skin.minChromaRatio);
        worstRatioHigh = std::max(worstRatioHigh, skin.maxChromaRatio);
        worstShare = std::min(worstShare, yellow.minShare);
    }
    std::printf("worst: local gain %.2f, skin turn %.1f, skin chroma x %.2f-%.2f, yellow share %.2f\n", worstGain, worstTurn,
                worstRatioLow, worstRatioHigh, worstShare);
}

void reportPhotoDistances(const CommandOptions& options, const std::vector<LookResponse>& looks,
                          const std::vector<imaging::CubeDataPtr>& cubes) {
    // Without readable photographs the function prints a note and returns, and the report as a
    // whole still succeeds.
    const std::string folder = option(options, "photos", kWallpaperFolder);
    auto colours = loadJudgingPhotoColours(folder);
    if (!colours) {
        std::printf("\nno photo distances: %s\n", colours.error().c_str());
        return;
    }
    std::vector<std::string> names;
    std::vector<std::vector<Lab>> answers;
    for (size_t i = 0; i < looks.size(); ++i) {
        // names and answers are filled in the same pass, so index i is the same look in both.
        names.push_back(looks[i].name);
        answers.push_back(photoAnswers(*cubes[i], *colours));
    }
    const auto pairs = photoPairsByDistance(names, answers, colours->weights);
    std::printf("\nclosest pairs on %zu photographs (%zu pooled colours):\n", judgingPhotos().size(), colours->colours.size());
    // Only the number of lines depends on --closest, and std::min below caps it at the pairs there
    // are. The summary line is printed even for 0.
    const size_t shown = size_t(std::stoi(option(options, "closest", "12")));
    for (size_t i = 0; i < std::min(shown, pairs.size()); ++i)
        std::printf("  %-4s %-4s %.2f\n", pairs[i].first.c_str(), pairs[i].second.c_str(), pairs[i].meanDeltaE);
    // Reads the first pair as the smallest, which holds only while the list is sorted closest
    // first and has at least one pair.
    std::printf("smallest pairwise mean dE2000 on photographs: %.2f (%s, %s)\n", pairs.front().meanDeltaE,
                pairs.front().first.c_str(), pairs.front().second.c_str());
}

}  // namespace

// Renders each selected recipe straight to its own PNG, named after the catalogue entry. An --only
// list that matches nothing is not an error: it reports 0 images and returns 0.
int runLutsCommand(const CommandOptions& options) {
    const std::string looks = option(options, "looks", "assets/looks");
    const std::string out = option(options, "out", "assets/luts");
    int written = 0;
    for (const LookCatalogEntry& entry : lookCatalog()) {
        if (!selected(options, entry.name)) continue;
        auto recipe = loadCatalogLook(looks, entry);
        if (!recipe) return fail(recipe.error());
        const std::string path = out + "/" + std::string(entry.name) + ".png";
        // The status exists only inside this if; its message has to be handed to fail here.
        if (Status s = writeAssetPng(renderLutImage(LookTransform(*recipe)), path); !s) return fail(s.error());
        std::printf("%s  %-10s %s\n", path.c_str(), recipe->title.c_str(), recipe->character.c_str());
        ++written;
    }
    std::printf("%d lookup images written\n", written);
    return 0;
}

int runDustCommand(const CommandOptions& options) {
    const std::string out = option(options, "out", "assets/dust");
    for (const DustRecipe& recipe : dustRecipes()) {
        if (!selected(options, recipe.name)) continue;
        const std::string path = out + "/" + std::string(recipe.name) + ".png";
        // The same plane is written and then measured, so the printed shares describe the pixels
        // handed to the writer.
        const imaging::codec::GreyPlane texture = renderDustPlane(recipe, kDustSize);
        if (Status s = writeGreyAssetPng(texture, path); !s) return fail(s.error());
        const DustVisibility seen = dustVisibility(texture);
        // The shares are fractions and are printed as percentages: 0.004 shows as 0.400 %.
        std::printf("%s  %.*s\n    mid-grey pixels moved 8+ levels: preview %.3f %%, full size %.3f %%\n", path.c_str(),
                    int(recipe.character.size()), recipe.character.data(), 100 * seen.preview, 100 * seen.fullSize);
    }
    return 0;
}

int runReportCommand(const CommandOptions& options) {
    if (option(options, "luts").empty() && option(options, "looks").empty())
        return fail("report needs --luts FOLDER (shipped images) or --looks FOLDER (recipes)");
    std::vector<LookResponse> looks;
    std::vector<LookCategory> categories;
    std::vector<imaging::CubeDataPtr> cubes;
    std::string error;
    // All looks are loaded before the first line is printed, so a missing file gives an error and
    // no half-finished table.
    if (!collectResponses(options, looks, categories, cubes, error)) return fail(error);
    // Computed once and used twice, for each look's nearest neighbour and for the list of closest
    // pairs.
    const auto pairs = pairsByDistance(looks);

    std::printf("%-4s %-9s %6s %6s %6s %6s %5s %6s %6s %7s  %s\n", "look", "category", "shift", "L*blk", "L*mid", "L*wht",
                "chroma", "black%", "white%", "skinhue", "nearest (mean dE2000)");
    for (size_t i = 0; i < looks.size(); ++i) {
        // The pairs come closest first, so the first one that names this look holds its nearest
        // neighbour. The code after the loop dereferences the pointer, so each look has to appear
        // in some pair, which takes at least two looks.
        const LookPair* nearest = nullptr;
        for (const LookPair& p : pairs)
            if (p.first == looks[i].name || p.second == looks[i].name) {
                nearest = &p;
                break;
            }
        const ClipShares clip = clipShares(looks[i]);
        // A look can stand on either side of a pair, so the neighbour is whichever name is not its
        // own.
        const std::string other = nearest->first == looks[i].name ? nearest->second : nearest->first;
        const LookSummary summary = summarise(looks[i]);
        std::printf("%-4s %-9s %6.2f %6.1f %6.1f %6.1f %5.2f %6.2f %6.2f %7.2f  %s %.2f\n", looks[i].name.c_str(),
                    std::string(categoryName(categories[i])).c_str(), meanShiftFromInput(looks[i]), summary.blackL, summary.greyL,
                    summary.whiteL, summary.chromaKept, 100 * clip.black, 100 * clip.white, maxSkinHueShift(looks[i]),
                    other.c_str(), nearest->meanDeltaE);
    }
    std::printf("\n%-4s %-9s %7s %6s %13s %7s %6s %13s %6s\n", "look", "category", "greys0%", "luma20", "skin hue", "skin C",
                "turn", "C ratio", "dL*");
    for (size_t i = 0; i < looks.size(); ++i) {
        const SkinVerdict skin = skinVerdict(looks[i]);
        // The loss is a fraction shown in percent, and the luma, on a 0 to 1 scale, is shown in
        // 8-bit levels: 0.1 prints as 25.5.
        std::printf("%-4s %-9s %7.2f %6.1f %6.1f-%-6.1f %7.1f %6.1f %6.2f-%-6.2f %6.1f%s\n", looks[i].name.c_str(),
                    std::string(categoryName(categories[i])).c_str(), 100 * looks[i].nearGreyLoss, 255 * looks[i].darkGreyLuma,
                    skin.minHue, skin.maxHue, skin.minChroma, skin.maxHueTurn, skin.minChromaRatio, skin.maxChromaRatio,
                    skin.maxLightnessMove, isMonochrome(looks[i]) ? "  (monochrome)" : "");
    }
    // --skin names one look whose answers are listed tone by tone. A name that matches no look
    // adds no table and raises no error.
    const std::string skinLook = option(options, "skin");
    for (const LookResponse& look : looks) {
        if (look.name != skinLook) continue;
        std::printf("\n%s on the skin tones (L* C* h, in -> out):\n", look.name.c_str());
        for (size_t t = 0; t < skinTones().size(); ++t) {
            // skinLab is read with the index of skinTones(), so the two must keep the same order
            // and length.
            const Lch in = lchFromLab(labFromRgb(skinTones()[t])), out = lchFromLab(look.skinLab[t]);
            std::printf("  %5.1f %5.1f %5.1f -> %5.1f %5.1f %5.1f\n", in.L, in.C, in.h, out.L, out.C, out.h);
        }
    }
    std::printf("\nclosest pairs:\n");
    const size_t shown = size_t(std::stoi(option(options, "closest", "12")));
    for (size_t i = 0; i < std::min(shown, pairs.size()); ++i)
        std::printf("  %-4s %-4s %.2f\n", pairs[i].first.c_str(), pairs[i].second.c_str(), pairs[i].meanDeltaE);
    std::printf("smallest pairwise mean dE2000: %.2f (%s, %s)\n", pairs.front().meanDeltaE, pairs.front().first.c_str(),
                pairs.front().second.c_str());
    // Both extra reports only print and return nothing; what they find or fail to load does not
    // change the exit code.
    reportSmoothSkinYellows(options, looks, cubes);
    reportPhotoDistances(options, looks, cubes);
    return 0;
}

int runChartCommand(const CommandOptions& options) {
    const std::string out = option(options, "out");
    // The chart has no default path, unlike the luts and dust commands, so nothing is written
    // unless a target is named.
    if (out.empty()) return fail("chart needs --out CHART.png");
    if (Status s = writeAssetPng(renderSkinChart(), out); !s) return fail(s.error());
    std::printf("%s\n", out.c_str());
    return 0;
}

int runPreviewCommand(const CommandOptions& options) {
    LookSheetOptions sheet;
    sheet.photo = option(options, "photo");
    sheet.lutFolder = option(options, "luts", "assets/luts");
    sheet.looksFolder = option(options, "looks", "assets/looks");
    sheet.tileSize = std::stoi(option(options, "tile", "300"));
    sheet.columns = std::stoi(option(options, "columns", "6"));
    const std::string out = option(options, "out");
    // Only these two are required, and the check comes before the sheet is rendered, so a
    // forgotten --out costs no work.
    if (sheet.photo.empty() || out.empty()) return fail("preview needs --photo IN and --out SHEET.png");
    auto bitmap = renderLookSheet(sheet);
    if (!bitmap) return fail(bitmap.error());
    if (Status s = writeAssetPng(*bitmap, out); !s) return fail(s.error());
    std::printf("%s: %d x %d\n", out.c_str(), bitmap->width(), bitmap->height());
    return 0;
}

}  // namespace brimlux::assetgen
