// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/OutputOptions.h"
#include "engine/LookFiles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {
namespace {

// Turns the render command line into settings, output options and a number of jobs, then hands the
// batch to runBatch with a callback that renders one photo. The look is either a table read from a
// file or a built-in filter, whose cube is loaded before the batch starts. Values are checked one
// after another and the first bad one ends the command with a status, before any photo is
// rendered. All renders share one FilterManager and one settings object, both set up before the
// batch begins.
constexpr const char* kHelp =
    R"(Usage: brimlux-cli render (--filter NAME | --lut FILE) [OPTION]... INPUT... (-o FILE | --out-dir DIR)

Renders photos at full size through a filter, the way the editor exports them:
the filter's look at the chosen intensity, sharpening, chromatic aberration,
vignette and an optional dust overlay. Outputs are upright and keep the camera's
metadata. Inputs are never changed, and existing files are not replaced
without --force.

Options:
  -f, --filter NAME      the filter, by the name the app shows (S7, L5, R9, ...)
                         or by its case name (case:L5), or one of your looks
                         by its name; see 'brimlux-cli filters'
      --lut FILE         a look from a .cube file, a Hald image or a 512 x 512
                         lookup image (PNG) instead of --filter
  -i, --intensity N      strength from 0 to 100 (default 100)
  -d, --dust NAME        dust overlay D0 (none, the default) or D1 to D5
  -o, --output FILE      where to write the result of a single INPUT: .jpg, .png,
                         .tif (16 bits a sample, lossless, sRGB; keeps the
                         XMP but not the camera's EXIF) or .webp
      --out-dir DIR      folder for the results, named after each INPUT (.jpg);
                         made, with its parents, when missing
  -q, --quality N        JPEG or WebP quality from 1 to 100 (default 92)
  -j, --jobs N           photos rendered at the same time (default 2)
      --force            replace output files that already exist
      --skip-existing    leave outputs that exist already as they are and
                         render only the missing ones (a rerun of a batch that
                         was interrupted, on this machine or another)
      --report FILE      add one line of JSON per input to FILE (made when
                         missing, never truncated; many processes may add to
                         one FILE at once): input, output, status (ok, skipped,
                         failed), error (null or the reason), seconds
      --shard K/N        render only shard K of N (K from 1 to N): of the
                         inputs sorted by their bytes, the K-th and every N-th
                         after it, so N processes given the same inputs split
                         them without overlap
      --files-from FILE  also render the photos listed in FILE ('-' for
                         standard input): one per line, or separated by NUL
                         bytes (find -print0) when it holds any
      --no-progress      no progress bar on the terminal
  -h, --help             show this help
  --                     every argument after it is an INPUT, even one that
                         starts with '-'

Exit status: 0 when every photo of the batch (or of the shard) was written or,
with --skip-existing, was there already; 1 when any failed (each failure is
reported by name; the others are still rendered), 2 for a wrong command line
or a report that cannot be opened (nothing is rendered), 130 or 143 when
interrupted (SIGINT, SIGTERM): the photos already written stay and no
half-written file is left.
)";

/// The person's looks for the list of valid names, each quoted (names may hold spaces).
std::string ownLookNames() {
    // Made to follow the list of built-in names: looks called Dusk and Old Film give "; yours:
    // 'Dusk', 'Old Film'". With no looks the text is empty and the message simply ends after the
    // built-in names.
    std::string names;
    for (const engine::PersonalLook& look : engine::LookStore::standard().list())
        names += (names.empty() ? "; yours: '" : ", '") + look.name + "'";
    return names;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed because a char may be negative for bytes outside ASCII, and
    // std::tolower is undefined for such values. Letters are folded one byte at a time, so a
    // letter that takes several bytes is not folded as a whole.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// A look whose name is `name` but for letter case: one built-in or one of
/// the person's; when several are, the names they could be.
struct LookInAnyCase {
    // At most one of the three fields is set: a single match fills filter or own, several matches
    // fill only ambiguity, and no match leaves all of them empty.
    std::optional<engine::FilterType> filter;
    std::optional<engine::PersonalLook> own;
    std::string ambiguity;
};

LookInAnyCase lookNamedInAnyCase(const std::string& name) {
    LookInAnyCase found;
    // Collects the matches from both sources, since their number decides whether the name is
    // clear.
    std::vector<std::string> names;
    for (engine::FilterType f : engine::allFilters())
        if (sameIgnoringCase(engine::displayName(f), name)) {
            found.filter = f;
            names.push_back(engine::displayName(f));
        }
    for (engine::PersonalLook& look : engine::LookStore::standard().list())
        if (sameIgnoringCase(look.name, name)) {
            // The name is copied before the look is moved from on the next line; the other way
            // round it could be empty.
            names.push_back(look.name);
            found.own = std::move(look);
        }
    if (names.size() <= 1) return found;
    // A fresh result, so that the filter or look stored by the last match cannot pass for the
    // answer. Looks named dusk and DUSK, asked for as Dusk, give "'dusk' or 'DUSK'".
    LookInAnyCase ambiguous;
    for (const std::string& n : names) ambiguous.ambiguity += (ambiguous.ambiguity.empty() ? "'" : " or '") + n + "'";
    return ambiguous;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) {
    ArgumentParser parser(
        withOutputOptions({{"filter", 'f'}, {"lut", 0}, {"intensity", 'i'}, {"dust", 'd'}, {"jobs", 'j'}, {"help", 'h', false}}));
    auto usage = [](const std::string& message) { return usageError("render", message); };
    auto refused = [](const std::string& message) { return refusedError("render", message); };
    if (auto done = parseCommandLine(parser, args, "render", kHelp)) return *done;

    RenderSettings settings;
    const auto filterName = parser.value("filter");
    const auto lutFile = parser.value("lut");
    if (filterName && lutFile) return usage("give either --filter NAME or --lut FILE, not both");
    if (!filterName && !lutFile) return usage("--filter NAME or --lut FILE is required");
    // The sources are tried in a fixed order: the file, filterNamed, the look store's find, and
    // lastly the search that ignores letter case. That search and its ambiguity matter only for
    // names that neither of the two lookups before it knows.
    if (lutFile) {
        // Nothing can be rendered without the look: refused like a wrong command
        // line, though the file's fault needs no pointer to --help.
        auto table = engine::readLookFile(*lutFile);
        if (!table) return refused(table.error());
        settings.look = table->cubeFilter();
    } else if (const auto filter = engine::filterNamed(*filterName)) {
        settings.filter = *filter;
    } else if (const auto own = engine::LookStore::standard().find(*filterName)) {
        // The store gives only a path, so the file is read here, once for the whole batch. A file
        // that cannot be read stops the command now instead of failing every photo in turn.
        auto table = engine::readLookFile(own->path);
        if (!table) return refused("your look '" + own->name + "' cannot be read: " + table.error());
        settings.look = table->cubeFilter();
    } else if (auto named = lookNamedInAnyCase(*filterName); named.filter) {
        // The variable named, declared in the condition, stays in scope for the branches that
        // follow, so the search runs once for all of them.
        settings.filter = *named.filter;
    } else if (named.own) {
        auto table = engine::readLookFile(named.own->path);
        if (!table) return refused("your look '" + named.own->name + "' cannot be read: " + table.error());
        settings.look = table->cubeFilter();
    } else if (!named.ambiguity.empty()) {
        return usage("filter '" + imaging::cleanForDisplay(*filterName) + "' could be " + named.ambiguity +
                     ": give the name as it is written");
    } else {
        // Both lists go into the message, so a mistyped name can be corrected without running
        // another command.
        return usage("unknown filter '" + imaging::cleanForDisplay(*filterName) + "'; valid names: " + filterNameList() +
                     ownLookNames());
    }
    if (auto v = parser.value("intensity")) {
        const auto intensity = parseNumber(*v, 0, 100);
        if (!intensity) return usage(numberError("intensity", *v, 0, 100, false));
        // The option is a percentage and the setting a fraction: 75 is stored as 0.75. Without the
        // option the setting keeps its initial value.
        settings.intensity = *intensity / 100.0;
    }
    if (auto v = parser.value("dust")) {
        const auto dust = engine::dustNamed(*v);
        if (!dust) return usage("unknown dust '" + *v + "'; valid: D0 (none), D1, D2, D3, D4, D5");
        settings.dust = *dust;
    }
    // Two stays in force when the option is missing. A value that is not a whole number from 1 to
    // 64 is refused, not clamped.
    int jobs = 2;
    if (auto v = parser.value("jobs")) {
        const auto n = parseInt(*v, 1, 64);
        if (!n) return usage(numberError("jobs", *v, 1, 64, true));
        jobs = *n;
    }
    auto read = readOutputOptions(parser, "render");
    // The variant holds either an exit status or the options. Returning here on a status is what
    // lets the std::get below succeed.
    if (const int* status = std::get_if<int>(&read)) return *status;
    // A reference into read, which lives until this function returns and so for the whole of the
    // batch.
    OutputOptions& out = std::get<OutputOptions>(read);
    // Copied because the callback passes renderPhoto the settings and not the output options.
    settings.quality = out.quality;
    settings.force = out.force;

    // A batch uses one look, so loading every cube would be wasted work. A look that came from a
    // file already has its table in settings.look and needs no cube loaded, which the next line
    // tests.
    auto lutManager = std::make_shared<engine::LutManager>(engine::LutManager::Preload::none);
    if (!settings.look) lutManager->preloadFilters({settings.filter});
    // The batch callback borrows this manager and the settings by reference, so it must not be
    // kept or called after runBatch has returned.
    auto manager = std::make_shared<engine::FilterManager>(lutManager);

    dispatch::waitForGlobalQueue();  // the one cube, before the renders ask for it
    // Several photos in flight: decoding and encoding run on one core each, so a
    // second photo keeps the other core busy while the first one is coded.
    return runBatch(out, jobs, [&](const Job& job) { return renderPhoto(*manager, settings, job.input, job.output); });
}

}  // namespace brimlux::cli
