// SPDX-License-Identifier: MIT
#include "cli/PhotoJob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "platform/imaging/Render16.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/imaging/codec/StreamedJpeg.h"

namespace brimlux::cli {

using namespace imaging;

Result<OutputFormat> outputFormatFor(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "jpg" || ext == "jpeg") return OutputFormat::jpeg;
    if (ext == "png") return OutputFormat::png;
    if (ext == "tif" || ext == "tiff") return OutputFormat::tiff;
    if (ext == "webp") return OutputFormat::webp;
    return Result<OutputFormat>::failure(path + ": unknown output format (use .jpg, .jpeg, .png, .tif, .tiff or .webp)");
}

Result<OutputPlan> planOutputs(const std::vector<std::string>& inputs, const std::optional<std::string>& output,
                               const std::optional<std::string>& outDir) {
    namespace fs = std::filesystem;
    OutputPlan plan;
    if (output) {
        plan.jobs.push_back({inputs.at(0), *output});
        return plan;
    }
    // A file in the way of the folder is an error.
    std::error_code ec, unused;
    fs::create_directories(*outDir, ec);
    if (!fs::is_directory(*outDir, unused))
        return Result<OutputPlan>::failure("output folder '" + *outDir + "' cannot be made" +
                                           (ec ? ": " + ec.message() : std::string()));
    std::set<std::string> taken;
    for (const std::string& in : inputs) {
        const std::string out = (fs::path(*outDir) / fs::path(in).filename().replace_extension(".jpg")).string();
        if (!taken.insert(out).second)
            plan.rejected.push_back({in, out, in + ": another input already writes " + out + "; rename one of them"});
        else
            plan.jobs.push_back({in, out});
    }
    return plan;
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool outputExists(const std::string& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0;
}

namespace {

bool isRegularFile(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

/// With BRIMLUX_TRACE set, how long each step of a photo took, on stderr.
class StepTimer {
public:
    explicit StepTimer(const std::string& name) : name_(name), enabled_(std::getenv("BRIMLUX_TRACE") != nullptr) {}
    void step(const char* what) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%s: %s %.0f ms\n", name_.c_str(), what,
                     std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }

private:
    std::string name_;
    bool enabled_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

Result<std::shared_ptr<const std::string>> readInput(const std::string& input) {
    auto content = readWholeFile(input, size_t(1) << 30, Readable::filesAndPipes);
    if (!content) return Result<std::shared_ptr<const std::string>>::failure(content.error());
    return std::make_shared<const std::string>(std::move(content).value());
}

Status checkOutput(const std::string& input, const std::string& output, bool force) {
    // Checked before the work, and again by the no-replace write at the end.
    if (sameFile(input, output)) return Status::failure(output + ": is the input photo; choose another output");
    if (!force && outputExists(output)) return Status::failure(output + ": already exists (use --force to replace it)");
    return {};
}

namespace {

JpegEncodeOptions jpegOptions(int quality, const PhotoMetadata& metadata) {
    JpegEncodeOptions options;
    options.quality = quality;
    options.metadata = &metadata;
    options.orientation = Orientation::up;  // the pixels are upright
    return options;
}

}  // namespace

Result<std::vector<uint8_t>> encodeAs(OutputFormat format, const Bitmap& picture, const PhotoMetadata& metadata, int quality) {
    switch (format) {
        case OutputFormat::jpeg: return encodeJpeg(picture, jpegOptions(quality, metadata));
        case OutputFormat::png: return encodePng(picture);
        case OutputFormat::tiff: return encodeTiff(picture);
        case OutputFormat::webp: return encodeWebp(picture, {quality, &metadata});
    }
    return Result<std::vector<uint8_t>>::failure("unknown output format");
}

Status writeRendered(const Bitmap& rendered, const PhotoMetadata& metadata, const std::string& output, int quality, bool force) {
    auto format = outputFormatFor(output);
    if (!format) return Status::failure(format.error());
    const auto bytes = encodeAs(*format, rendered, metadata, quality);
    if (!bytes) return Status::failure(output + ": " + bytes.error());
    return writeFileAtomically(output, *bytes, force ? ExistingFile::replace : ExistingFile::keep);
}

namespace {

Image chainFor(engine::FilterManager& manager, const RenderSettings& settings, const Image& photo) {
    return settings.look ? manager.filterChain(*settings.look, settings.dust, photo, true, settings.intensity)
                         : manager.filterChain(settings.filter, settings.dust, photo, true, settings.intensity);
}

/// Rows of a streamed photo to keep: what the band render of its chain keeps
/// in flight, from the renderer's look-ahead and band height and the chain's
/// reach, so a change to any of them sizes the window anew.
int streamedRowsFor(int width, int height) { return renderJpegRowsInFlight(engine::FilterManager::fullSizeReach(width, height)); }

}  // namespace

Status renderPhoto(engine::FilterManager& manager, const RenderSettings& settings, const std::string& input,
                   const std::string& output, RenderPasses* passes) {
    RenderPasses unused;
    if (!passes) passes = &unused;
    *passes = {};
    StepTimer timer(input);
    auto format = outputFormatFor(output);
    if (!format) return Status::failure(format.error());
    if (Status ok = checkOutput(input, output, settings.force); !ok) return ok;
    auto content = readInput(input);
    if (!content) return Status::failure(content.error());

    if (*format == OutputFormat::jpeg) {
        // A JPEG is decoded as the bands reach its rows: the photo never exists
        // whole in memory, and decoding runs alongside the render.
        auto rows = [&](int width, int height) {
            return settings.streamedRows > 0 ? settings.streamedRows : streamedRowsFor(width, height);
        };
        if (auto streamed = StreamedJpeg::open(*content, input, rows)) {
            timer.step("open");
            const Image chain = chainFor(manager, settings, streamed->image());
            if (!chain) return Status::failure(input + ": the filter chain could not be built (see the messages above)");
            auto bytes = renderJpeg(manager.context(), chain, streamed->image().extent(),
                                    jpegOptions(settings.quality, streamed->metadata()));
            const Status read = streamed->status();
            passes->streamed = true;
            passes->windowRows = streamed->windowRows();
            passes->rowsNeeded = streamed->rowsNeeded();
            if (!read && !streamed->outOfRing()) return read;  // the file is damaged
            if (read) {
                if (!bytes) return Status::failure(input + " -> " + output + ": " + bytes.error());
                timer.step("render and encode");
                return writeFileAtomically(output, *bytes, settings.force ? ExistingFile::replace : ExistingFile::keep);
            }
            // A row was wanted after it had left the window: render again from the decoded photo.
            passes->renderedAgain = true;
        }
    }

    const std::span<const uint8_t> photoBytes{reinterpret_cast<const uint8_t*>((*content)->data()), (*content)->size()};
    // LibRaw reads a camera raw file itself, in the parts it needs, so its
    // bytes need not stay in memory beside the develop (48 MB of a 24 MP file).
    const bool rawFile = sniffFormat(photoBytes) == ImageFormat::raw && isRegularFile(input);
    if (rawFile) content.value().reset();
    auto decoded = rawFile ? decodeImageFile(input) : decodeImageData(photoBytes, input);
    content.value().reset();
    if (!decoded) return Status::failure(decoded.error());
    timer.step("decode");
    const PhotoMetadata metadata = std::move(decoded.value().metadata);
    Image photo = Image::fromPicture(Picture(decoded->bitmap, 1.0, metadata.orientation));
    decoded.value().bitmap.reset();  // the upright copy (or the same pixels) lives on in `photo`

    const Image chain = chainFor(manager, settings, photo);
    if (!chain) return Status::failure(input + ": the filter chain could not be built (see the messages above)");
    Result<std::vector<uint8_t>> bytes = std::vector<uint8_t>{};
    if (*format == OutputFormat::jpeg) {
        // Rendered in bands that go straight to the encoder: the full-size result
        // never exists as a bitmap, which keeps a 12 MP render about 48 MB smaller.
        bytes = renderJpeg(manager.context(), chain, photo.extent(), jpegOptions(settings.quality, metadata));
        if (!bytes) return Status::failure(input + " -> " + output + ": " + bytes.error());
        timer.step("render and encode");
    } else if (*format == OutputFormat::tiff) {
        // Sixteen bits a sample from the render's floats, for people who go on
        // in another editor: none of the chain's precision is cut to 8 bits.
        const Bitmap16 rendered = renderBitmap16(manager.context(), chain, photo.extent());
        if (rendered.samples.empty()) return Status::failure(input + ": rendering failed");
        timer.step("render");
        bytes = encodeTiff16(rendered, &metadata);
    } else {
        BitmapPtr rendered = manager.context().createBitmap(chain, photo.extent());
        if (!rendered) return Status::failure(input + ": rendering failed");
        timer.step("render");
        bytes = encodeAs(*format, *rendered, metadata, settings.quality);
    }
    timer.step("encode");
    if (!bytes) return Status::failure(output + ": " + bytes.error());
    return writeFileAtomically(output, *bytes, settings.force ? ExistingFile::replace : ExistingFile::keep);
}

}  // namespace brimlux::cli
