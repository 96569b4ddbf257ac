// SPDX-License-Identifier: MIT
#include "OutputOptions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "Commands.h"
#include "Progress.h"

namespace brimlux::cli {

std::vector<ArgumentParser::Option> withOutputOptions(std::vector<ArgumentParser::Option> own) {
    for (ArgumentParser::Option option : std::initializer_list<ArgumentParser::Option>{
             {"output", 'o'}, {"out-dir", 0}, {"quality", 'q'}, {"force", 0, false}, {"no-progress", 0, false}})
        own.push_back(std::move(option));
    return own;
}

Result<OutputOptions> readOutputOptions(const ArgumentParser& parser) {
    using Failure = Result<OutputOptions>;
    OutputOptions options;
    if (auto v = parser.value("quality")) {
        const auto quality = parseInt(*v, 1, 100);
        if (!quality) return Failure::failure(numberError("quality", *v, 1, 100, true));
        options.quality = *quality;
    }
    options.force = parser.has("force");
    options.progress = !parser.has("no-progress");

    const auto& inputs = parser.positional();
    if (inputs.empty()) return Failure::failure("no input photo given");
    const auto output = parser.value("output");
    const auto outDir = parser.value("out-dir");
    if (output && outDir) return Failure::failure("give either -o FILE or --out-dir DIR, not both");
    if (!output && !outDir) return Failure::failure("say where to write: -o FILE or --out-dir DIR");
    if (output && inputs.size() > 1) return Failure::failure("-o takes one input; use --out-dir DIR for several");
    if (output)
        if (auto format = outputFormatFor(*output); !format) return Failure::failure(format.error());
    Result<OutputPlan> plan = planOutputs(inputs, output, outDir);
    if (!plan) return Failure::failure(plan.error());
    options.plan = std::move(plan).value();
    return options;
}

int runBatch(const OutputOptions& options, int threads, const std::function<Status(const Job&)>& render) {
    const std::vector<Job>& batch = options.plan.jobs;
    const std::vector<std::string>& rejected = options.plan.rejected;
    Progress progress(int(batch.size() + rejected.size()), options.progress);
    std::atomic<int> failures{int(rejected.size())};
    for (const std::string& r : rejected) progress.line(stderr, "brimlux-cli: " + r);

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < batch.size(); i = next++) {
            const Job& job = batch[i];
            progress.started(job.input);
            const Status status = render(job);
            if (!status) {
                ++failures;
                progress.line(stderr, "brimlux-cli: " + status.error());
            }
            progress.finished(job.input, status.ok());
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min<int>(threads, int(batch.size())); ++t) workers.emplace_back(worker);
    worker();
    for (auto& w : workers) w.join();
    return failures == 0 ? kSuccess : kSomeFailed;
}

}  // namespace brimlux::cli
