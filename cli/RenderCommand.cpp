// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ArgumentParser.h"
#include "BatchReport.h"
#include "Commands.h"
#include "InputList.h"
#include "PhotoJob.h"
#include "Progress.h"
#include "Shard.h"
#include "engine/LookFiles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {
namespace {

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
  -o, --output FILE      where to write the result of a single INPUT (.jpg or .png)
      --out-dir DIR      folder for the results, named after each INPUT (.jpg);
                         made, with its parents, when missing
  -q, --quality N        JPEG quality from 1 to 100 (default 92)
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
    std::string names;
    for (const engine::PersonalLook& look : engine::LookStore::standard().list())
        names += (names.empty() ? "; yours: '" : ", '") + look.name + "'";
    return names;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// A look whose name is `name` but for letter case: one built-in or one of
/// the person's; when several are, the names they could be.
struct LookInAnyCase {
    std::optional<engine::FilterType> filter;
    std::optional<engine::PersonalLook> own;
    std::string ambiguity;
};

LookInAnyCase lookNamedInAnyCase(const std::string& name) {
    LookInAnyCase found;
    std::vector<std::string> names;
    for (engine::FilterType f : engine::allFilters())
        if (sameIgnoringCase(engine::displayName(f), name)) {
            found.filter = f;
            names.push_back(engine::displayName(f));
        }
    for (engine::PersonalLook& look : engine::LookStore::standard().list())
        if (sameIgnoringCase(look.name, name)) {
            names.push_back(look.name);
            found.own = std::move(look);
        }
    if (names.size() <= 1) return found;
    LookInAnyCase ambiguous;
    for (const std::string& n : names) ambiguous.ambiguity += (ambiguous.ambiguity.empty() ? "'" : " or '") + n + "'";
    return ambiguous;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) {
    ArgumentParser parser({{"filter", 'f'},
                           {"lut", 0},
                           {"intensity", 'i'},
                           {"dust", 'd'},
                           {"output", 'o'},
                           {"out-dir", 0},
                           {"quality", 'q'},
                           {"jobs", 'j'},
                           {"force", 0, false},
                           {"skip-existing", 0, false},
                           {"report", 0},
                           {"shard", 0},
                           {"files-from", 0},
                           {"no-progress", 0, false},
                           {"help", 'h', false}});
    auto usage = [](const std::string& message) {
        std::fprintf(stderr, "brimlux-cli render: %s\nTry 'brimlux-cli render --help'.\n",
                     imaging::escapeForTerminal(message).c_str());
        return kUsageError;
    };
    auto refused = [](const std::string& message) {
        std::fprintf(stderr, "brimlux-cli render: %s\n", imaging::escapeForTerminal(message).c_str());
        return kUsageError;
    };
    if (!parser.parse(args)) return usage(parser.error());
    if (parser.has("help")) {
        std::fputs(kHelp, stdout);
        return kSuccess;
    }

    RenderSettings settings;
    const auto filterName = parser.value("filter");
    const auto lutFile = parser.value("lut");
    if (filterName && lutFile) return usage("give either --filter NAME or --lut FILE, not both");
    if (!filterName && !lutFile) return usage("--filter NAME or --lut FILE is required");
    if (lutFile) {
        // Nothing can be rendered without the look: refused like a wrong command
        // line, though the file's fault needs no pointer to --help.
        auto table = engine::readLookFile(*lutFile);
        if (!table) return refused(table.error());
        settings.look = table->cubeFilter();
    } else if (const auto filter = engine::filterNamed(*filterName)) {
        settings.filter = *filter;
    } else if (const auto own = engine::LookStore::standard().find(*filterName)) {
        auto table = engine::readLookFile(own->path);
        if (!table) return refused("your look '" + own->name + "' cannot be read: " + table.error());
        settings.look = table->cubeFilter();
    } else if (auto named = lookNamedInAnyCase(*filterName); named.filter) {
        settings.filter = *named.filter;
    } else if (named.own) {
        auto table = engine::readLookFile(named.own->path);
        if (!table) return refused("your look '" + named.own->name + "' cannot be read: " + table.error());
        settings.look = table->cubeFilter();
    } else if (!named.ambiguity.empty()) {
        return usage("filter '" + imaging::cleanForDisplay(*filterName) + "' could be " + named.ambiguity +
                     ": give the name as it is written");
    } else {
        return usage("unknown filter '" + imaging::cleanForDisplay(*filterName) + "'; valid names: " + filterNameList() +
                     ownLookNames());
    }
    if (auto v = parser.value("intensity")) {
        const auto intensity = parseNumber(*v, 0, 100);
        if (!intensity) return usage(numberError("intensity", *v, 0, 100, false));
        settings.intensity = *intensity / 100.0;
    }
    if (auto v = parser.value("dust")) {
        const auto dust = engine::dustNamed(*v);
        if (!dust) return usage("unknown dust '" + *v + "'; valid: D0 (none), D1, D2, D3, D4, D5");
        settings.dust = *dust;
    }
    if (auto v = parser.value("quality")) {
        const auto quality = parseInt(*v, 1, 100);
        if (!quality) return usage(numberError("quality", *v, 1, 100, true));
        settings.quality = *quality;
    }
    int jobs = 2;
    if (auto v = parser.value("jobs")) {
        const auto n = parseInt(*v, 1, 64);
        if (!n) return usage(numberError("jobs", *v, 1, 64, true));
        jobs = *n;
    }
    settings.force = parser.has("force");
    const bool skipExisting = parser.has("skip-existing");
    if (settings.force && skipExisting) return usage("give either --force or --skip-existing, not both");
    std::optional<Shard> shard;
    if (auto v = parser.value("shard")) {
        auto parsed = parseShard(*v);
        if (!parsed) return usage(parsed.error());
        shard = *parsed;
    }

    std::vector<std::string> inputs = parser.positional();
    if (auto list = parser.value("files-from")) {
        auto listed = readInputList(*list);
        if (!listed) return refused(listed.error());
        inputs.insert(inputs.end(), listed->begin(), listed->end());
    }
    if (inputs.empty()) return usage("no input photo given");
    const auto output = parser.value("output");
    const auto outDir = parser.value("out-dir");
    if (output && outDir) return usage("give either -o FILE or --out-dir DIR, not both");
    if (!output && !outDir) return usage("say where to write: -o FILE or --out-dir DIR");
    if (output && inputs.size() > 1) return usage("-o takes one input; use --out-dir DIR for several");
    if (output)
        if (auto format = outputFormatFor(*output); !format) return usage(format.error());
    std::optional<BatchReport> report;
    if (auto path = parser.value("report")) {
        auto opened = BatchReport::open(*path);
        if (!opened) return refused(opened.error());
        report.emplace(std::move(opened).value());
    }

    // Every shard plans the whole batch, so two inputs that would write one
    // output are caught even when they fall into different shards.
    if (shard) inputs = batchOrder(std::move(inputs));
    Result<OutputPlan> plan = planOutputs(inputs, output, outDir);
    if (!plan) return usage(plan.error());
    if (shard) {
        const std::set<std::string> mine = inputsOfShard(inputs, *shard);
        std::erase_if(plan.value().jobs, [&](const Job& job) { return !mine.count(job.input); });
        std::erase_if(plan.value().rejected, [&](const OutputPlan::Refusal& r) { return !mine.count(r.input); });
    }
    const std::vector<Job>& batch = plan->jobs;
    const auto& rejected = plan->rejected;

    auto lutManager = std::make_shared<engine::LutManager>(engine::LutManager::Preload::none);
    if (!settings.look) lutManager->preloadFilters({settings.filter});
    auto manager = std::make_shared<engine::FilterManager>(lutManager);

    Progress progress(int(batch.size() + rejected.size()), !parser.has("no-progress"));
    std::atomic<int> failures{0};
    std::atomic<bool> reportFailed{false};
    auto fail = [&](const std::string& error) {
        ++failures;
        progress.line(stderr, "brimlux-cli: " + error);
    };
    auto record = [&](const ReportEntry& entry) {
        if (!report) return;
        // One message and one failure for a report that cannot be written
        // (a full disk), not one per photo.
        if (Status added = report->add(entry); !added && !reportFailed.exchange(true)) fail(added.error());
    };
    for (const auto& r : rejected) {
        fail(r.error);
        record({r.input, r.output, ReportEntry::Outcome::failed, r.error, 0});
    }
    dispatch::waitForGlobalQueue();  // the one cube, before the renders ask for it

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < batch.size(); i = next++) {
            const Job& job = batch[i];
            progress.started(job.input);
            if (skipExisting && outputExists(job.output)) {
                record({job.input, job.output, ReportEntry::Outcome::skipped, {}, 0});
                progress.finished(job.input, true);
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            const Status status = renderPhoto(*manager, settings, job.input, job.output);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!status) fail(status.error());
            record({job.input, job.output, status ? ReportEntry::Outcome::rendered : ReportEntry::Outcome::failed, status.error(),
                    seconds});
            progress.finished(job.input, status.ok());
        }
    };
    // Several photos in flight: decoding and encoding run on one core each, so a
    // second photo keeps the other core busy while the first one is coded.
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min<int>(jobs, int(batch.size())); ++t) workers.emplace_back(worker);
    worker();
    for (auto& w : workers) w.join();
    return failures == 0 ? kSuccess : kSomeFailed;
}

}  // namespace brimlux::cli
