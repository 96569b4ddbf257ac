// SPDX-License-Identifier: MIT
#include <cstdio>
#include <filesystem>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PhotoJob.h"
#include "engine/FilterManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/ContactSheet.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {

using namespace imaging;

namespace {

// Decodes one photo at a reduced size, makes a thumbnail of it for each filter, arranges them on a
// labelled sheet and writes that to a file. The options and the output path are checked before the
// cubes start loading in the background, and that loading is waited for before the thumbnails are
// made. A wrong command line ends in a usage error; a failure from the output check onward is
// printed and returns kSomeFailed.
constexpr const char* kHelp = R"(Usage: brimlux-cli thumbnails [OPTION]... INPUT -o SHEET

Draws the filter strip of a photo: its 33 filter thumbnails (shorter side 140
pixels, the look alone) in the order the app shows them, each labelled with its
name and category, as one contact sheet (.png, .jpg, .tif or .webp).

Options:
  -o, --output SHEET     where to write the sheet
      --columns N        thumbnails per row (default 11)
      --force            replace SHEET if it exists
  -h, --help             show this help
)";

/// A decode reduced in the DCT as far as the thumbnails allow, so a large photo
/// costs little; the shorter side stays at least twice the thumbnail's.
Result<DecodedImage> decodeForThumbnails(const std::string& path) {
    auto content = readInput(path);
    if (!content) return Result<DecodedImage>::failure(content.error());
    // Only a view of the bytes: content owns them and has to stay alive until decodeImageData has
    // returned.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>((*content)->data()), (*content)->size());
    auto info = readImageInfoData(bytes, path);
    if (!info) return Result<DecodedImage>::failure(info.error());
    // The stored sizes will do without the orientation, as a quarter turn swaps the sides but
    // leaves the smaller one the same.
    const int shorter = std::min(info->storedWidth, info->storedHeight);
    DecodeOptions options;
    // Tries the strongest reduction first. With thumbnails of 140 pixels the limit is 280: a
    // shorter side of 3000 is divided by 8 (375), one of 2000 only by 4 (500, as 250 is too
    // small), and one of 500 is decoded in full.
    for (int d : {8, 4, 2})
        if (shorter / d >= 2 * engine::FilterManager::kThumbnailShortSide) {
            options.scaleDenominator = d;
            break;
        }
    return decodeImageData(bytes, path, options);
}

}  // namespace

int thumbnailsCommand(const std::vector<std::string>& args) {
    ArgumentParser parser({{"output", 'o'}, {"columns", 0}, {"force", 0, false}, {"help", 'h', false}});
    auto usage = [](const std::string& message) { return usageError("thumbnails", message); };
    if (auto done = parseCommandLine(parser, args, "thumbnails", kHelp)) return *done;
    if (parser.positional().size() != 1) return usage("give exactly one INPUT photo");
    const auto output = parser.value("output");
    if (!output) return usage("say where to write the sheet: -o SHEET");
    // Settled before any decoding, so an output name without a usable format costs no work.
    auto format = outputFormatFor(*output);
    if (!format) return usage(format.error());
    ContactSheetLayout layout;
    layout.columns = 11;
    if (auto v = parser.value("columns")) {
        // There are 33 thumbnails, so a longer row could never be filled.
        const auto n = parseInt(*v, 1, 33);
        if (!n) return usage(numberError("columns", *v, 1, 33, true));
        layout.columns = *n;
    }
    const std::string& input = parser.positional()[0];
    const bool force = parser.has("force");
    // Checked early to fail before the slow part; the write at the end applies the same choice
    // about existing files again.
    if (Status ok = checkOutput(input, *output, force); !ok) {
        std::fprintf(stderr, "brimlux-cli: %s\n", imaging::escapeForTerminal(ok.error()).c_str());
        return kSomeFailed;
    }

    auto lutManager = std::make_shared<engine::LutManager>();  // all 33 cubes, in the background
    auto manager = std::make_shared<engine::FilterManager>(lutManager);
    // Decoding runs on this thread while the cubes load in the background, so the two overlap.
    auto decoded = decodeForThumbnails(input);
    if (!decoded) {
        std::fprintf(stderr, "brimlux-cli: %s\n", imaging::escapeForTerminal(decoded.error()).c_str());
        return kSomeFailed;
    }
    const Image photo = Image::fromPicture(Picture(decoded->bitmap, 1.0, decoded->metadata.orientation));
    // The cubes were queued when the LutManager was made; this waits for them before every filter
    // is asked for.
    dispatch::waitForGlobalQueue();
    const auto thumbnails = manager->makeThumbnails(photo);

    std::vector<ContactSheetTile> tiles;
    for (engine::FilterType f : engine::allFilters()) {
        // A filter without a thumbnail still gets a tile, with no bitmap, so the others keep their
        // places and their labels.
        auto it = thumbnails.find(f);
        tiles.push_back({it == thumbnails.end() ? nullptr : it->second.bitmap(),
                         engine::displayName(f) + "\n" + engine::categoryName(engine::category(f))});
    }
    layout.title = std::filesystem::path(input).filename().string();
    auto sheet = makeContactSheet(tiles, layout);
    if (!sheet) {
        std::fprintf(stderr, "brimlux-cli: %s\n", imaging::escapeForTerminal(sheet.error()).c_str());
        return kSomeFailed;
    }
    auto bytes = encodeAs(*format, *sheet, {}, 92);
    if (!bytes) {
        std::fprintf(stderr, "brimlux-cli: %s: %s\n", imaging::escapeForTerminal(*output).c_str(),
                     imaging::escapeForTerminal(bytes.error()).c_str());
        return kSomeFailed;
    }
    // A file may have appeared since checkOutput ran, so the write itself is told whether it may
    // replace one.
    const Status written = writeFileAtomically(*output, *bytes, force ? ExistingFile::replace : ExistingFile::keep);
    if (!written) {
        std::fprintf(stderr, "brimlux-cli: %s\n", imaging::escapeForTerminal(written.error()).c_str());
        return kSomeFailed;
    }
    return kSuccess;
}

}  // namespace brimlux::cli
