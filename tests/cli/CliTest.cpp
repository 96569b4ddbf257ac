// SPDX-License-Identifier: MIT
// brimlux-cli as a user runs it: real processes, generated photos, stand-in assets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

namespace fs = std::filesystem;
using namespace imaging;

struct CliRun {
    int status;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Cli : public ::testing::Test {
protected:
    CliRun run(const std::string& args) {
        testAssetFolder();  // the stand-in assets are in $BRIMLUX_ASSETS
        const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        const std::string command = std::string(BRIMLUX_CLI_PATH) + " " + args + " >" + out + " 2>" + err;
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    /// Writes a JPEG photo with camera metadata; `orientation` as the camera saw it.
    std::string photo(const std::string& name, int w, int h, Orientation orientation = Orientation::up) {
        PhotoMetadata metadata;
        metadata.orientation = orientation;
        metadata.captureTime = 1'700'000'000;
        JpegEncodeOptions options;
        options.metadata = &metadata;
        options.orientation = orientation;
        auto bytes = encodeJpeg(*photoLike(w, h), options);
        EXPECT_TRUE(bytes);
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeFileAtomically(path, *bytes));
        return path;
    }

    TempDir dir;
};

TEST_F(Cli, RendersUprightWithTheCamerasMetadata) {
    // Stored landscape, shown portrait (orientation 6).
    const std::string in = photo("turned.jpg", 120, 80, Orientation::right);
    const CliRun r = run("render --filter S7 --intensity 60 --dust D2 " + in + " -o " + dir.file("out.jpg"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto decoded = decodeImageFile(dir.file("out.jpg"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->bitmap->width(), 80);
    EXPECT_EQ(decoded->bitmap->height(), 120);
    EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
    EXPECT_EQ(decoded->metadata.captureTime, 1'700'000'000);
    // PNG by extension.
    ASSERT_EQ(run("render -f case:L5 " + in + " -o " + dir.file("out.png")).status, 0);
    EXPECT_EQ(decodeImageFile(dir.file("out.png"))->format, ImageFormat::png);
}

TEST_F(Cli, BatchGoesOnPastABadFileAndReportsIt) {
    const std::string good1 = photo("a.jpg", 64, 48), good2 = photo("b.jpg", 48, 64);
    const std::string corrupt = dir.file("corrupt.jpg");
    std::string bytes = slurp(good1);
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(writeFileAtomically(corrupt, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    fs::create_directory(dir.path() / "out");
    const CliRun r = run("render --filter L9 --no-progress " + good1 + " " + corrupt + " " + dir.file("missing.jpg") + " " +
                      good2 + " --out-dir " + dir.file("out"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("corrupt.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.jpg"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "a.jpg"));
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "b.jpg"));
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "corrupt.jpg"));
    // Nothing half-written is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()), 2);
}

TEST_F(Cli, NeverReplacesWithoutForceAndNeverTheInput) {
    const std::string in = photo("in.jpg", 40, 30);
    const std::string out = dir.file("out.jpg");
    ASSERT_TRUE(writeFileAtomically(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("keep"), 4)));
    CliRun r = run("render --filter L1 " + in + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(out), "keep");
    r = run("render --filter L1 --force " + in + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(decodeImageFile(out));

    const std::string before = slurp(in);
    r = run("render --filter L1 --force " + in + " -o " + in);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the input photo"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(in), before);
}

TEST_F(Cli, CommandLineMistakesAreExplained) {
    const std::string in = photo("in.jpg", 40, 30);
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"render --filter Z9 " + in + " -o x.jpg", "unknown filter 'Z9'; valid names: L1 L2 L3 L4 S7"},
        {"render " + in + " -o x.jpg", "--filter is required"},
        {"render --filter L1 --intensity 150 " + in + " -o x.jpg", "intensity '150'"},
        {"render --filter L1 --dust D7 " + in + " -o x.jpg", "unknown dust 'D7'"},
        {"render --filter L1 " + in + " " + in + " -o x.jpg", "-o takes one input"},
        {"render --filter L1 " + in, "-o FILE or --out-dir DIR"},
        {"render --filter L1 " + in + " -o x.tiff", "unknown output format"},
        {"render --bogus", "unknown option '--bogus'"},
        {"frobnicate", "unknown command"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(Cli, FiltersAndThumbnailsAndHelp) {
    CliRun r = run("filters");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 34);
    EXPECT_NE(r.out.find("5    S7    Nature     L5"), std::string::npos) << r.out;

    const std::string in = photo("in.jpg", 300, 200);
    r = run("thumbnails " + in + " -o " + dir.file("sheet.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto sheet = decodeImageFile(dir.file("sheet.png"));
    ASSERT_TRUE(sheet);
    EXPECT_GT(sheet->bitmap->width(), 11 * 210);  // 11 thumbnails of 210 x 140 in a row

    for (const char* command : {"render", "filters", "thumbnails"}) {
        r = run(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: brimlux-cli " + std::string(command), 0), 0u) << r.out;
    }
}

}  // namespace
}  // namespace brimlux::test
