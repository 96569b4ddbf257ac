// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/FilterManager.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::cli {

struct RenderSettings {
    engine::FilterType filter = engine::FilterType::L1;
    /// A cube filter used instead of `filter` (a person's look), when set.
    std::shared_ptr<const imaging::Filter> look;
    engine::Dust dust = engine::Dust::D0;
    double intensity = 1.0;  // 0 to 1
    int quality = 92;
    bool force = false;
    /// Rows a JPEG's render keeps in flight while it streams down the photo;
    /// 0 takes the renderer's own figure for the chain. Too few only costs a
    /// second render from the decoded photo.
    int streamedRows = 0;
};

/// TIFF is 8 bits a sample: the render's chain is 8-bit from the decoded
/// photo to its last pass, so 16 would only double the file.
enum class OutputFormat { jpeg, png, tiff, webp };

/// The format an output path asks for by its extension, or an error naming it.
Result<OutputFormat> outputFormatFor(const std::string& path);

/// A finished, upright picture in `format`: a JPEG or WebP keeps the camera's
/// metadata (orientation reset) and is made at `quality`.
Result<std::vector<uint8_t>> encodeAs(OutputFormat format, const imaging::Bitmap& picture, const imaging::PhotoMetadata& metadata,
                                      int quality);

struct Job {
    std::string input, output;
};

/// Where a command's inputs go: `output` for its one input, else NAME.jpg in
/// `outDir` for each, the folder made with its parents (as `mkdir -p` would).
/// An input whose output another input already takes is rejected by name.
struct OutputPlan {
    std::vector<Job> jobs;
    struct Refusal {
        std::string input, output, error;
    };
    std::vector<Refusal> rejected;
};
/// Fails, naming the folder, when `outDir` cannot be made.
Result<OutputPlan> planOutputs(const std::vector<std::string>& inputs, const std::optional<std::string>& output,
                               const std::optional<std::string>& outDir);

/// A command's input, read once (it may be a pipe a shell made) and shared
/// by whatever decodes it; the error names the file.
Result<std::shared_ptr<const std::string>> readInput(const std::string& input);

/// Whether anything (a file, a folder, a link even if dangling) is at `path`.
/// Outputs are written whole or not at all, so an output that exists is done.
bool outputExists(const std::string& path);

/// Refuses, before any work, an output that is the input itself or that exists
/// already (unless `force`); errors name the file.
Status checkOutput(const std::string& input, const std::string& output, bool force);

/// Encodes an upright rendered photo in the output's format (a JPEG keeps the
/// camera's metadata, orientation reset) and writes it whole or not at all,
/// never over an existing file unless `force`.
Status writeRendered(const imaging::Bitmap& rendered, const imaging::PhotoMetadata& metadata, const std::string& output,
                     int quality, bool force);

/// How a photo's render went through it.
struct RenderPasses {
    bool streamed = false;       // a JPEG decoded as the render read it
    bool renderedAgain = false;  // its window was too small: rendered again from the decoded photo
    int windowRows = 0;          // the rows the streamed photo kept
    int rowsNeeded = 0;          // the most rows the render needed kept at once
};

/// Renders one photo at full size through the editor's export chain and writes it
/// to `output`: upright, with the camera's metadata (orientation reset, size
/// updated), atomically, never over the input and never over an existing file
/// unless `force`. Errors name the file and the reason.
Status renderPhoto(engine::FilterManager& manager, const RenderSettings& settings, const std::string& input,
                   const std::string& output, RenderPasses* passes = nullptr);

}  // namespace brimlux::cli
