// SPDX-License-Identifier: MIT
#include "cli/OutputOptions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputList.h"
#include "cli/Progress.h"
#include "cli/Shard.h"

namespace brimlux::cli {

// Gives the batch commands their common options, turns the parsed line into an OutputOptions and
// runs its jobs on several threads. The option names listed here are the ones readOutputOptions
// asks the parser for, so the two must change together. Its plan then goes to runBatch, where
// inputs rejected in planning count as failures beside the renders that fail. The workers share a
// job counter, a failure count, the progress bar and the report.
std::vector<ArgumentParser::Option> withOutputOptions(std::vector<ArgumentParser::Option> own) {
    for (ArgumentParser::Option option : std::initializer_list<ArgumentParser::Option>{{"output", 'o'},
                                                                                       {"out-dir", 0},
                                                                                       {"quality", 'q'},
                                                                                       {"force", 0, false},
                                                                                       {"skip-existing", 0, false},
                                                                                       {"report", 0},
                                                                                       {"shard", 0},
                                                                                       {"files-from", 0},
                                                                                       {"no-progress", 0, false}})
        own.push_back(std::move(option));
    return own;
}

// Works from cheap checks to lasting effects: the report is opened only once the options and
// inputs have passed, and planOutputs, which may make the output folder, comes last.
std::variant<OutputOptions, int> readOutputOptions(const ArgumentParser& parser, const std::string& command) {
    auto usage = [&](const std::string& message) { return usageError(command, message); };
    auto refused = [&](const std::string& message) { return refusedError(command, message); };
    OutputOptions options;
    if (auto v = parser.value("quality")) {
        const auto quality = parseInt(*v, 1, 100);
        if (!quality) return usage(numberError("quality", *v, 1, 100, true));
        options.quality = *quality;
    }
    options.force = parser.has("force");
    options.skipExisting = parser.has("skip-existing");
    if (options.force && options.skipExisting) return usage("give either --force or --skip-existing, not both");
    options.progress = !parser.has("no-progress");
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
    // Tested after the list is merged in, so --files-from alone is enough, and a list of nothing
    // but blank lines still ends here.
    if (inputs.empty()) return usage("no input photo given");
    const auto output = parser.value("output");
    const auto outDir = parser.value("out-dir");
    if (output && outDir) return usage("give either -o FILE or --out-dir DIR, not both");
    if (!output && !outDir) return usage("say where to write: -o FILE or --out-dir DIR");
    if (output && inputs.size() > 1) return usage("-o takes one input; use --out-dir DIR for several");
    // Only -o needs this check, since planned names in --out-dir end in .jpg.
    if (output)
        if (auto format = outputFormatFor(*output); !format) return usage(format.error());
    if (auto path = parser.value("report")) {
        auto opened = BatchReport::open(*path);
        if (!opened) return refused(opened.error());
        options.report.emplace(std::move(opened).value());
    }

    // Every shard plans the whole batch, so two inputs that would write one
    // output are caught even when they fall into different shards.
    if (shard) inputs = batchOrder(std::move(inputs));
    Result<OutputPlan> plan = planOutputs(inputs, output, outDir);
    if (!plan) return usage(plan.error());
    options.plan = std::move(plan).value();
    if (shard) {
        // Jobs and rejections are both cut down to this shard. If x/a.jpg and y/a.jpg both want
        // out/a.jpg and the second is rejected, only a shard holding y/a.jpg reports it.
        const std::set<std::string> mine = inputsOfShard(inputs, *shard);
        std::erase_if(options.plan.jobs, [&](const Job& job) { return !mine.count(job.input); });
        std::erase_if(options.plan.rejected, [&](const OutputPlan::Refusal& r) { return !mine.count(r.input); });
    }
    return options;
}

// The calling thread works alongside the extra ones, so `render` can run on several threads at
// once and must allow for that.
int runBatch(const OutputOptions& options, int threads, const std::function<Status(const Job&)>& render) {
    const std::vector<Job>& batch = options.plan.jobs;
    const auto& rejected = options.plan.rejected;
    Progress progress(int(batch.size() + rejected.size()), options.progress);
    std::atomic<int> failures{0};
    std::atomic<bool> reportFailed{false};
    auto fail = [&](const std::string& error) {
        ++failures;
        progress.line(stderr, "brimlux-cli: " + error);
    };
    auto record = [&](const ReportEntry& entry) {
        if (!options.report) return;
        // One message and one failure for a report that cannot be written
        // (a full disk), not one per photo.
        if (Status added = options.report->add(entry); !added && !reportFailed.exchange(true)) fail(added.error());
    };
    // Handled before any worker starts, so these messages come ahead of those from the renders.
    for (const auto& r : rejected) {
        fail(r.error);
        record({r.input, r.output, ReportEntry::Outcome::failed, r.error, 0});
    }

    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker, so a slow photo holds up
        // only its own thread while the others take the next jobs.
        for (size_t i = next++; i < batch.size(); i = next++) {
            const Job& job = batch[i];
            progress.started(job.input);
            // A skipped output counts as success: `render` is not called and the failure count
            // stays as it is.
            if (options.skipExisting && outputExists(job.output)) {
                record({job.input, job.output, ReportEntry::Outcome::skipped, {}, 0});
                progress.finished(job.input, true);
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            const Status status = render(job);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!status) fail(status.error());
            record({job.input, job.output, status ? ReportEntry::Outcome::rendered : ReportEntry::Outcome::failed, status.error(),
                    seconds});
            progress.finished(job.input, status.ok());
        }
    };
    std::vector<std::thread> workers;
    // Starts one thread fewer than the limit, as the caller is the remaining worker: 4 threads and
    // 10 jobs start 3, 4 threads and 2 jobs start 1, and an empty batch starts none.
    for (int t = 1; t < std::min<int>(threads, int(batch.size())); ++t) workers.emplace_back(worker);
    worker();
    // The workers hold references to this function's locals, so they must end before it returns
    // and before the failure count is read.
    for (auto& w : workers) w.join();
    return failures == 0 ? kSuccess : kSomeFailed;
}

}  // namespace brimlux::cli
