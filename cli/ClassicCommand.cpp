// SPDX-License-Identifier: MIT
// brimlux-cli classic: the 30 classic looks, each a fixed chain, on photos.
#include <cstdio>

#include "ArgumentParser.h"
#include "Commands.h"
#include "PhotoJob.h"
#include "Progress.h"
#include "classic/filters/Filters.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {
namespace {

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
      --no-progress      no progress bar on the terminal
  -h, --help             show this help
  --                     every argument after it is an INPUT, even one that
                         starts with '-'

Exit status: 0 when every photo was written, 1 when any failed (each failure is
reported by name; the others are still rendered), 2 for a wrong command line,
130 or 143 when interrupted: the photos already written stay and no
half-written file is left.
)";

std::string recipeNameList() {
    std::string names;
    for (classic::FilterTypeO f : classic::kAllFilterTypeO)
        names += (names.empty() ? "" : ", ") + std::string(classic::nameOf(f));
    return names;
}

Status renderClassic(classic::FilterRecipe recipe, const std::string& input, const std::string& output, int quality, bool force) {
    if (auto format = outputFormatFor(output); !format) return Status::failure(format.error());
    if (Status ok = checkOutput(input, output, force); !ok) return ok;
    auto content = readInput(input);
    if (!content) return Status::failure(content.error());
    auto decoded = imaging::decodeImageData({reinterpret_cast<const uint8_t*>((*content)->data()), (*content)->size()}, input);
    content.value().reset();
    if (!decoded) return Status::failure(decoded.error());
    const imaging::PhotoMetadata metadata = std::move(decoded.value().metadata);
    const imaging::Image photo = imaging::Image::fromPicture(imaging::Picture(decoded->bitmap, 1.0, metadata.orientation));
    decoded.value().bitmap.reset();
    // The classic screens' context: no working-space option, so linear light.
    const imaging::Context context;
    auto rendered = recipe(photo, context);
    if (!rendered) return Status::failure(input + ": " + rendered.error());
    return writeRendered(**rendered, metadata, output, quality, force);
}

}  // namespace

int classicCommand(const std::vector<std::string>& args) {
    ArgumentParser parser({{"recipe", 'r'},
                           {"list", 0, false},
                           {"output", 'o'},
                           {"out-dir", 0},
                           {"quality", 'q'},
                           {"force", 0, false},
                           {"no-progress", 0, false},
                           {"help", 'h', false}});
    auto usage = [](const std::string& message) {
        std::fprintf(stderr, "brimlux-cli classic: %s\nTry 'brimlux-cli classic --help'.\n",
                     imaging::escapeForTerminal(message).c_str());
        return kUsageError;
    };
    if (!parser.parse(args)) return usage(parser.error());
    if (parser.has("help")) {
        std::fputs(kHelp, stdout);
        return kSuccess;
    }
    if (parser.has("list")) {
        if (parser.has("recipe") || !parser.positional().empty()) return usage("--list takes nothing else");
        for (classic::FilterTypeO f : classic::kAllFilterTypeO)
            std::printf("%.*s\n", int(classic::nameOf(f).size()), classic::nameOf(f).data());
        return kSuccess;
    }
    const auto name = parser.value("recipe");
    if (!name) return usage("--recipe NAME is required (or --list)");
    const auto filter = classic::filterTypeONamed(*name);
    if (!filter) return usage("unknown recipe '" + imaging::cleanForDisplay(*name) + "'; valid names: " + recipeNameList());
    int quality = 92;
    if (auto v = parser.value("quality")) {
        const auto q = parseInt(*v, 1, 100);
        if (!q) return usage(numberError("quality", *v, 1, 100, true));
        quality = *q;
    }
    const bool force = parser.has("force");

    const auto& inputs = parser.positional();
    if (inputs.empty()) return usage("no input photo given");
    const auto output = parser.value("output");
    const auto outDir = parser.value("out-dir");
    if (output && outDir) return usage("give either -o FILE or --out-dir DIR, not both");
    if (!output && !outDir) return usage("say where to write: -o FILE or --out-dir DIR");
    if (output && inputs.size() > 1) return usage("-o takes one input; use --out-dir DIR for several");
    if (output)
        if (auto format = outputFormatFor(*output); !format) return usage(format.error());

    Result<OutputPlan> plan = planOutputs(inputs, output, outDir);
    if (!plan) return usage(plan.error());
    const std::vector<Job>& batch = plan->jobs;
    const std::vector<std::string>& rejected = plan->rejected;

    // One photo at a time: a recipe already spreads its render over every core.
    const classic::FilterRecipe recipe = classic::Filters::recipe(*filter);
    Progress progress(int(batch.size() + rejected.size()), !parser.has("no-progress"));
    int failures = int(rejected.size());
    for (const std::string& r : rejected) progress.line(stderr, "brimlux-cli: " + r);
    for (const auto& [in, out] : batch) {
        progress.started(in);
        const Status status = renderClassic(recipe, in, out, quality, force);
        if (!status) {
            ++failures;
            progress.line(stderr, "brimlux-cli: " + status.error());
        }
        progress.finished(in, status.ok());
    }
    return failures == 0 ? kSuccess : kSomeFailed;
}

}  // namespace brimlux::cli
