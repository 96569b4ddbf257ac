// SPDX-License-Identifier: MIT
// brimlux-cli classic: the 30 classic looks, each a fixed chain, on photos.
#include <cstdio>

#include "classic/filters/Filters.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/OutputOptions.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {
namespace {

// Runs the classic subcommand, which lists the looks or renders photos through one of them. The
// command function parses the arguments, answers --help and --list at once, resolves the recipe
// name to a function pointer and hands the jobs to runBatch. For each job the render function
// checks the output, reads and decodes the input, applies the recipe and writes the result with
// the photo's metadata. A wrong recipe name ends the command before the batch starts, while a
// photo's failure travels back as its own Status.
constexpr const char* kHelp = R"(Usage: brimlux-cli classic --recipe NAME [OPTION]... INPUT... (-o FILE | --out-dir DIR)
       brimlux-cli classic --list

Renders photos through one of the 30 classic looks: fixed chains of colour
filters, and for most of them a colour cube, chromatic aberration, a vignette
and a dust texture, in linear light as the classic screens render them.
Outputs are upright and keep the camera's metadata. Inputs are never changed,
and existing files are not replaced without --force.

Options:
  -r, --recipe NAME      the classic look by its name; see --list
      --list             list the 30 names in their order
  -o, --output FILE      where to write the result of a single INPUT: .jpg, .png,
                         .tif (8-bit, lossless, without the camera metadata)
                         or .webp
      --out-dir DIR      folder for the results, named after each INPUT (.jpg);
                         made, with its parents, when missing
  -q, --quality N        JPEG or WebP quality from 1 to 100 (default 92)
      --force            replace output files that already exist
      --skip-existing    leave outputs that exist already as they are and
                         render only the missing ones
      --report FILE      add one line of JSON per input to FILE, as render does
      --shard K/N        render only shard K of N (K from 1 to N), as render does
      --files-from FILE  also render the photos listed in FILE ('-' for
                         standard input), as render does
      --no-progress      no progress bar on the terminal
  -h, --help             show this help
  --                     every argument after it is an INPUT, even one that
                         starts with '-'

Exit status: 0 when every photo was written (or, with --skip-existing, was there
already), 1 when any failed (each failure is reported by name; the others are
still rendered), 2 for a wrong command line or a list or report that cannot be
opened,
130 or 143 when interrupted: the photos already written stay and no
half-written file is left.
)";

// Joins the names in the order of kAllFilterTypeO for the unknown-recipe message; the empty test
// keeps a separator off the front.
std::string recipeNameList() {
    std::string names;
    for (classic::FilterTypeO f : classic::kAllFilterTypeO)
        names += (names.empty() ? "" : ", ") + std::string(classic::nameOf(f));
    return names;
}

// Renders one photo, returning at the first step that fails. The output's format and path are
// checked before the input is read, so a refused output costs no decoding or rendering.
Status renderClassic(classic::FilterRecipe recipe, const std::string& input, const std::string& output, int quality, bool force) {
    if (auto format = outputFormatFor(output); !format) return Status::failure(format.error());
    if (Status ok = checkOutput(input, output, force); !ok) return ok;
    auto content = readInput(input);
    if (!content) return Status::failure(content.error());
    auto decoded = imaging::decodeImageData({reinterpret_cast<const uint8_t*>((*content)->data()), (*content)->size()}, input);
    // The decoder was given a view into these bytes, so they can be let go only after it returns.
    // Doing it here keeps this function from holding the encoded file during the render.
    content.value().reset();
    if (!decoded) return Status::failure(decoded.error());
    // Moved out of decoded because it is needed twice: its orientation for the image below, and
    // the whole of it when the result is written.
    const imaging::PhotoMetadata metadata = std::move(decoded.value().metadata);
    const imaging::Image photo = imaging::Image::fromPicture(imaging::Picture(decoded->bitmap, 1.0, metadata.orientation));
    // Without this, decoded would keep its own hold on the bitmap until the function returns,
    // through the render and the encoding.
    decoded.value().bitmap.reset();
    // The classic screens' context: no working-space option, so linear light.
    const imaging::Context context;
    auto rendered = recipe(photo, context);
    // A recipe sees only the image and the context, so its errors cannot name the file; the input
    // path is added here.
    if (!rendered) return Status::failure(input + ": " + rendered.error());
    // The first * unwraps the Result, the second the bitmap pointer inside it.
    return writeRendered(**rendered, metadata, output, quality, force);
}

}  // namespace

int classicCommand(const std::vector<std::string>& args) {
    // An option takes a value unless told otherwise, so only the flags pass false; the 0 leaves
    // --list without a short form.
    ArgumentParser parser(withOutputOptions({{"recipe", 'r'}, {"list", 0, false}, {"help", 'h', false}}));
    auto usage = [](const std::string& message) { return usageError("classic", message); };
    // A set value is the exit status of a command that is already finished, so --help works
    // without --recipe.
    if (auto done = parseCommandLine(parser, args, "classic", kHelp)) return *done;
    if (parser.has("list")) {
        if (parser.has("recipe") || !parser.positional().empty()) return usage("--list takes nothing else");
        // The precision argument bounds the output by the name's size, so printing does not depend
        // on a terminating NUL.
        for (classic::FilterTypeO f : classic::kAllFilterTypeO)
            std::printf("%.*s\n", int(classic::nameOf(f).size()), classic::nameOf(f).data());
        return kSuccess;
    }
    const auto name = parser.value("recipe");
    if (!name) return usage("--recipe NAME is required (or --list)");
    const auto filter = classic::filterTypeONamed(*name);
    if (!filter) return usage("unknown recipe '" + imaging::cleanForDisplay(*name) + "'; valid names: " + recipeNameList());
    auto read = readOutputOptions(parser, "classic");
    // The variant holds either an exit status, which ends the command here, or the options to go
    // on with.
    if (const int* status = std::get_if<int>(&read)) return *status;
    OutputOptions& out = std::get<OutputOptions>(read);

    // One photo at a time: a recipe already spreads its render over every core.
    const classic::FilterRecipe recipe = classic::Filters::recipe(*filter);
    // The lambda borrows recipe and out by reference; both are locals that live until runBatch
    // returns.
    return runBatch(out, 1, [&](const Job& job) { return renderClassic(recipe, job.input, job.output, out.quality, out.force); });
}

}  // namespace brimlux::cli
