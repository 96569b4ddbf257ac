// SPDX-License-Identifier: MIT
// brimlux-cli as a user runs it: real processes, generated photos, stand-in assets.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/cli/Spawn.h"
#include "tests/support/DngFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

namespace fs = std::filesystem;
using namespace imaging;

// The outcome of one command. `status` is the exit code, or -1 when the shell that ran the command
// did not exit normally.
struct CliRun {
    int status;
    std::string out, err;
};

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error, so a missing file looks like an empty one.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest makes a new fixture object for each test, so each starts with its own folder. Names
// such as in.jpg can be used again from test to test, and looks added in one are not seen in
// another.
class Cli : public ::testing::Test {
protected:
    // `args` is pasted into a shell command unchanged. Tests rely on this for quotes and $(...),
    // but it also means that paths must hold no blanks or shell characters. The files stdout.txt
    // and stderr.txt are overwritten by each run, so both are read back into the result before
    // returning.
    CliRun run(const std::string& args) {
        testAssetFolder();  // the stand-in assets are in $BRIMLUX_ASSETS
        const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        // The person's own looks of this test only, never those of whoever runs it.
        const std::string command =
            "BRIMLUX_DATA_DIR=" + dir.file("data") + " " + std::string(BRIMLUX_CLI_PATH) + " " + args + " >" + out + " 2>" + err;
        // std::system gives a wait status, not an exit code, so it has to be unpacked with the
        // macros below. If no child could be made it returns -1, which WIFEXITED does not count as
        // an exit, so that also ends as -1.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    /// Writes a JPEG photo with camera metadata; `orientation` as the camera saw it.
    std::string photo(const std::string& name, int w, int h, Orientation orientation = Orientation::up) {
        // `w` and `h` are the size as stored. A sideways orientation is only recorded, so a photo
        // of 120 x 80 with Orientation::right is meant to be seen as 80 x 120.
        PhotoMetadata metadata;
        metadata.orientation = orientation;
        // 2023-11-14 22:13:20 UTC. Tests look for this same number in the rendered files.
        metadata.captureTime = 1'700'000'000;
        JpegEncodeOptions options;
        // The options hold a pointer to `metadata`, so it has to outlive the call of encodeJpeg.
        options.metadata = &metadata;
        options.orientation = orientation;
        auto bytes = encodeJpeg(*photoLike(w, h), options);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in
        // a function that returns a string.
        EXPECT_TRUE(bytes);
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeFileAtomically(path, *bytes));
        return path;
    }

    // Holds inputs, outputs, captured text and the "data" folder of own looks. That folder stays
    // between runs of one test, which is how a look added by one command can be used by the next.
    TempDir dir;
};

TEST_F(Cli, RendersUprightWithTheCamerasMetadata) {
    // Stored landscape, shown portrait (orientation 6).
    const std::string in = photo("turned.jpg", 120, 80, Orientation::right);
    // The turn has to be in the pixels and the tag has to say upright. With the old tag left on
    // turned pixels, a viewer that obeys it would turn the photo a second time.
    const CliRun r = run("render --filter S7 --intensity 60 --dust D2 " + in + " -o " + dir.file("out.jpg"));
    // ASSERT, because without an output the decoding below has nothing to work on. The captured
    // error text is printed to show why the command failed.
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

TEST_F(Cli, RendersACameraRawDevelopedUprightWithItsCameraTags) {
    // Grey light stored landscape, shown portrait; its preview is blue, so an
    // export made from the preview instead of the raw data would show.
    DngLayout layout;
    // Stored as 128 x 96 and turned by orientation 6, so the export has to be 96 x 128.
    layout.width = 128;
    layout.height = 96;
    layout.orientation = 6;
    layout.model = "Raw Model";
    // The preview has its own size and a strong colour: blue 230 against red 20, a gap of 210. No
    // filter result from grey light should come near that, which lets one pixel tell the two
    // sources apart.
    layout.previewJpeg = *encodeJpeg(*solid(64, 48, {20, 40, 230, 255}));
    layout.previewWidth = 64;
    layout.previewHeight = 48;
    ASSERT_TRUE(writeDng(dir.file("IMG_0001.DNG"), layout));
    const CliRun r = run("render --filter L5 --intensity 50 " + dir.file("IMG_0001.DNG") + " -o " + dir.file("out.jpg"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto decoded = decodeImageFile(dir.file("out.jpg"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->format, ImageFormat::jpeg);
    EXPECT_EQ(decoded->bitmap->width(), 96);
    EXPECT_EQ(decoded->bitmap->height(), 128);
    EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
    EXPECT_EQ(decoded->metadata.captureTime, 1714979289);  // 2024-05-06 07:08:09
    // The EXIF block is binary and may contain zero bytes. Building the string from both iterators
    // keeps all of it, where a C string would stop at the first zero.
    EXPECT_NE(std::string(decoded->metadata.exif.begin(), decoded->metadata.exif.end()).find("Raw Model"), std::string::npos);
    // The middle of the 96 x 128 result, well away from its edges.
    const Rgba centre = at(*decoded->bitmap, 48, 64);
    // Grey has about equal red and blue. The allowance of 60 leaves room for the tint of the
    // filter at half intensity and is still far below the gap of 210 in the preview.
    EXPECT_LT(int(centre.b), int(centre.r) + 60) << "rendered from the blue preview";
}

TEST_F(Cli, RendersAWebpPhotoToEveryOutputFormat) {
    FormatFixture fixture;
    // The pixels are stored 120 x 80. The orientation of 6 makes the expected output 80 x 120 in
    // every format.
    fixture.straight = *photoLike(120, 80);
    fixture.exifOrientation = 6;
    // The same moment as the 1'700'000'000 checked below, written the EXIF way and read as UTC.
    fixture.dateTimeOriginal = "2023:11:14 22:13:20";
    std::string whyNot;
    const auto webp = encodeFixture(ImageFormat::webp, fixture, whyNot);
    // An empty result means that this fixture could not be encoded here. The test is then skipped
    // with the reason, as it would otherwise blame the command for a missing input.
    if (webp.empty()) GTEST_SKIP() << whyNot;
    const std::string in = dir.file("IMG_0001.webp");
    ASSERT_TRUE(writeFileAtomically(in, webp));
    struct Case {
        const char* output;
        ImageFormat format;
        // False means only that the capture time is not checked for this format, not that it has
        // to be absent.
        bool keepsMetadata;
    };
    // The format follows from the extension alone. "out.TIFF" covers both the longer spelling and
    // capital letters.
    const Case cases[] = {
        {"out.jpg", ImageFormat::jpeg, true},   {"out.webp", ImageFormat::webp, true}, {"out.tif", ImageFormat::tiff, false},
        {"out.TIFF", ImageFormat::tiff, false}, {"out.png", ImageFormat::png, false},
    };
    for (const Case& c : cases) {
        // Names the output in each failure message, since the same checks run for every case.
        SCOPED_TRACE(c.output);
        const CliRun r = run("render -f case:L5 --dust D1 " + in + " -o " + dir.file(c.output));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto decoded = decodeImageFile(dir.file(c.output));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->format, c.format);
        EXPECT_EQ(decoded->bitmap->width(), 80);  // upright
        EXPECT_EQ(decoded->bitmap->height(), 120);
        EXPECT_EQ(decoded->metadata.orientation, Orientation::up);
        if (c.keepsMetadata) {
            EXPECT_EQ(decoded->metadata.captureTime, 1'700'000'000);
        }
    }
    // The quality is WebP's too.
    ASSERT_EQ(run("render -f case:L5 -q 5 " + in + " -o " + dir.file("rough.webp")).status, 0);
    ASSERT_EQ(run("render -f case:L5 -q 98 " + in + " -o " + dir.file("fine.webp")).status, 0);
    // If the quality were ignored, both files would have the same size. Asking for a factor of two
    // between quality 5 and 98 keeps small differences from passing as proof.
    EXPECT_LT(fs::file_size(dir.file("rough.webp")) * 2, fs::file_size(dir.file("fine.webp")));
    // An extension that cannot be written is a mistake in the command line, hence status 2. A
    // photo that fails while being worked on gives status 1 instead, as in the batch test.
    const CliRun gif = run("render -f case:L5 " + in + " -o " + dir.file("out.gif"));
    EXPECT_EQ(gif.status, 2);
    EXPECT_NE(gif.err.find(".tif, .tiff or .webp"), std::string::npos) << gif.err;
}

TEST_F(Cli, BatchGoesOnPastABadFileAndReportsIt) {
    // good2 comes last on the command line, after both bad inputs, so its output proves that the
    // batch went on. The two sizes differ as well, one wide and one tall.
    const std::string good1 = photo("a.jpg", 64, 48), good2 = photo("b.jpg", 48, 64);
    const std::string corrupt = dir.file("corrupt.jpg");
    std::string bytes = slurp(good1);
    // Half of a real JPEG still starts with a valid header, so the fault lies in the missing rest
    // and not in an unknown file type.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(writeFileAtomically(corrupt, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    fs::create_directory(dir.path() / "out");
    const CliRun r = run("render --filter L9 --no-progress " + good1 + " " + corrupt + " " + dir.file("missing.jpg") + " " +
                         good2 + " --out-dir " + dir.file("out"));
    // One failed input is enough for status 1, even though the other photos were written.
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
    // The four letters without the closing zero. They are not an image, so decoding the file after
    // --force shows that it was really replaced.
    ASSERT_TRUE(writeFileAtomically(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("keep"), 4)));
    CliRun r = run("render --filter L1 " + in + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(out), "keep");
    r = run("render --filter L1 --force " + in + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(decodeImageFile(out));

    // No command that writes takes its input as its output, --force or not.
    const std::string before = slurp(in);
    for (const std::string command : {"render --filter L1", "classic --recipe instantChrome", "thumbnails"}) {
        SCOPED_TRACE(command);
        // The second spelling names the same file by a different path, so comparing the two
        // arguments as text would not be enough to notice it.
        for (const std::string& target : {in, dir.file("./in.jpg")}) {
            // --force is given so that the refusal cannot come from the check for an existing
            // output, which the first half of the test covers.
            r = run(command + " --force " + in + " -o " + target);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("is the input photo"), std::string::npos) << r.err;
            EXPECT_EQ(slurp(in), before);
        }
    }
}

TEST_F(Cli, AnInputIsReadOnceEvenFromAPipe) {
    // A PNG sent once through a FIFO: a second open would wait for a writer
    // that never comes again.
    const std::string png = dir.file("photo.png");
    {
        auto bytes = encodePng(*photoLike(40, 30));
        ASSERT_TRUE(bytes && writeFileAtomically(png, *bytes));
    }
    struct Case {
        // Both commands are tried because each has its own way from the input to an output: one
        // photo for render, a sheet for thumbnails.
        const char* command;
        const char* output;
    };
    for (const Case& c : {Case{"render --filter L1", "piped.jpg"}, Case{"thumbnails", "sheet.png"}}) {
        SCOPED_TRACE(c.command);
        const std::string fifo = dir.file("fifo.png");
        // mkfifo fails when the name is taken, and the pipe of the previous round is still there.
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for writing waits until someone reads it. Without the & the shell would
        // wait for cat and the command that reads would never start. The 0 says only that cat was
        // put in the background.
        ASSERT_EQ(std::system(("cat " + png + " > " + fifo + " &").c_str()), 0);
        const CliRun r = run(std::string(c.command) + " " + fifo + " -o " + dir.file(c.output));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(decodeImageFile(dir.file(c.output))) << r.err;
    }
    // Not a file at all: refused by name, not read for gigabytes.
    const CliRun device = run("render --filter L1 /dev/zero -o " + dir.file("zero.jpg"));
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.err.find("/dev/zero: not a regular file"), std::string::npos) << device.err;
}

TEST_F(Cli, CommandLineMistakesAreExplained) {
    const std::string in = photo("in.jpg", 40, 30);
    struct Case {
        // `message` may be any part of the error output. `args` is read by the shell first, so the
        // single quotes in a case like ' 50' are what carry the blank through to the program.
        std::string args, message;
    };
    // Each case has one thing wrong, and all are expected to be refused with status 2. The bare
    // names x.jpg, x.gif and x.png are relative to the working folder and are not meant to be
    // written.
    const Case cases[] = {
        {"render --filter Z9 " + in + " -o x.jpg", "unknown filter 'Z9'; valid names: L1 L2 L3 L4 S7"},
        {"render " + in + " -o x.jpg", "--filter NAME or --lut FILE is required"},
        {"render --filter L1 --intensity 150 " + in + " -o x.jpg",
         "--intensity '150' is out of range: give a number from 0 to 100"},
        {"render --filter L1 -q 0 " + in + " -o x.jpg", "--quality '0' is out of range: give a number from 1 to 100"},
        {"render --filter L1 -q 5.5 " + in + " -o x.jpg", "--quality '5.5' is not a whole decimal number from 1 to 100"},
        {"render --filter L1 --dust D7 " + in + " -o x.jpg", "unknown dust 'D7'"},
        {"render --filter L1 " + in + " " + in + " -o x.jpg", "-o takes one input"},
        {"render --filter L1 " + in, "-o FILE or --out-dir DIR"},
        {"render --filter L1 " + in + " -o x.gif", "unknown output format"},
        {"render --bogus", "unknown option '--bogus'"},
        // Decimal digits only, and no blank on either side.
        {"render --filter L1 -i 0x10 " + in + " -o x.jpg", "--intensity '0x10' is not a decimal number"},
        {"render --filter L1 -i ' 50' " + in + " -o x.jpg", "--intensity ' 50' is not a decimal number"},
        {"render --filter L1 -i '50 ' " + in + " -o x.jpg", "--intensity '50 ' is not a decimal number"},
        {"render --filter L1 -i 1e1 " + in + " -o x.jpg", "--intensity '1e1'"},
        {"render --filter L1 -i inf " + in + " -o x.jpg", "--intensity 'inf'"},
        {"render --filter L1 -q ' 50' " + in + " -o x.jpg", "--quality ' 50' is not a whole decimal number"},
        {"render --filter L1 -q +50 " + in + " -o x.jpg", "--quality '+50'"},
        {"render --filter L1 -j 0x2 " + in + " -o x.jpg", "--jobs '0x2'"},
        {"thumbnails --columns ' 3' " + in + " -o x.png", "--columns ' 3'"},
        // "--" ends the options; it is never the value of one.
        {"render --filter L1 --out-dir -- " + in, "option '--out-dir' needs a value"},
        {"render --filter L1 -- " + in + " --out-dir " + dir.file("out"), "-o FILE or --out-dir DIR"},
        {"render --filter L1 --out-dir " + in + " " + in, "output folder '" + in + "' cannot be made"},
        {"frobnicate", "unknown command"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

// render and classic write one photo for each input: they take the output
// options alike and explain the same mistakes in the same words.
TEST_F(Cli, BothPhotoCommandsReadTheOutputOptionsAlike) {
    const std::string in = photo("in.jpg", 40, 30);
    struct Case {
        std::string args, message;
    };
    // These start after the command's own options, so the same text can be joined to either
    // command. Eight cases for two commands make sixteen runs.
    const Case cases[] = {
        {"-q 101 " + in + " -o x.jpg", "--quality '101' is out of range: give a number from 1 to 100"},
        {"--quality=abc " + in + " -o x.jpg", "--quality 'abc' is not a whole decimal number"},
        {in + " -o x.jpg --out-dir " + dir.file("o"), "give either -o FILE or --out-dir DIR, not both"},
        {in, "say where to write: -o FILE or --out-dir DIR"},
        {in + " " + in + " -o x.jpg", "-o takes one input; use --out-dir DIR for several"},
        {in + " -o x.gif", "x.gif: unknown output format"},
        {"-o x.jpg", "no input photo given"},
        {"--out-dir " + in + " " + in, "output folder '" + in + "' cannot be made"},
    };
    // `args` gives each command what it needs besides photos and outputs. Without it the command
    // could complain about that first and hide the mistake under test.
    struct Command {
        std::string name, args;
    };
    const Command commands[] = {{"render", "--filter L1"}, {"classic", "--recipe huePurpleAdjust"}};
    for (const Command& command : commands)
        for (const Case& c : cases) {
            const CliRun r = run(command.name + " " + command.args + " " + c.args);
            EXPECT_EQ(r.status, 2) << command.name << " " << c.args;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << command.name << " " << c.args << "\n" << r.err;
            // The hint has to name the command that was typed, which shared code could easily get
            // wrong.
            EXPECT_NE(r.err.find("Try 'brimlux-cli " + command.name + " --help'"), std::string::npos) << r.err;
        }
    // --force and --no-progress are taken by both: a second render over the first output.
    for (const Command& command : commands) {
        // The output is named after the command, so render does not leave a file in the way of
        // classic.
        const std::string out = dir.file(command.name + ".jpg"), head = command.name + " " + command.args + " --no-progress ";
        // The order matters: the first run makes the file, the second is refused with status 1
        // because it exists, and the third may replace it because of --force.
        EXPECT_EQ(run(head + in + " -o " + out).status, 0) << command.name;
        EXPECT_EQ(run(head + in + " -o " + out).status, 1) << command.name;
        EXPECT_EQ(run(head + "--force -q 40 " + in + " -o " + out).status, 0) << command.name;
    }
}

TEST_F(Cli, EscapeSequencesInNamesAndValuesAreShownEscaped) {
    const std::string in = photo("in.jpg", 40, 30);
    // printf makes the bytes: sh has no $'...'.
    struct Case {
        std::string args, shown;
    };
    // There are two layers of escaping. The C++ text \\033 reaches printf as \033 and becomes the
    // single byte 0x1b, while the expected \\x1b is four visible characters. Octal 233 is 0x9b, a
    // control character of one byte that can start a sequence without ESC.
    const Case cases[] = {
        {"render --filter L1 \"$(printf 'a\\033[2Jb.jpg')\" -o x.jpg", "a\\x1b[2Jb.jpg"},
        {"render --filter L1 -i \"$(printf '5\\033]0;t\\007')\" " + in + " -o x.jpg", "'5\\x1b]0;t\\x07'"},
        {"render --filter L1 \"$(printf 'gone\\233.jpg')\" -o x.jpg", "gone\\x9b.jpg"},
        {"\"$(printf 'frob\\033c')\"", "frob\\x1bc"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        // Only failure is asked for, because these cases go wrong in different ways: a missing
        // photo, a bad value, an unknown command.
        EXPECT_NE(r.status, 0) << c.args;
        // The raw bytes must be gone as well. Finding the escaped form alone would not show that
        // the original was not printed beside it.
        EXPECT_EQ(r.err.find('\033'), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find('\007'), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.args << "\n" << r.err;
    }
}

// What a careful user types is taken as meant: plain decimals, a folder that
// does not exist yet, an input named like an option after "--".
TEST_F(Cli, PlainCommandLinesWork) {
    const std::string in = photo("in.jpg", 40, 30);
    photo("-dashed.jpg", 40, 30);  // named relative to the working folder below
    struct Case {
        // `written` is relative to the test folder and shows where the result has to appear. With
        // --out-dir that is the folder plus the name of the input.
        std::string args, written;
    };
    // Covers a fraction for the intensity, leading zeros in the quality, the --name=value form and
    // folders made several levels deep.
    const Case cases[] = {
        {"-i 50 -q 90 -j 1 " + in + " -o " + dir.file("plain.jpg"), "plain.jpg"},
        {"-i 12.5 -q 007 " + in + " -o " + dir.file("fraction.jpg"), "fraction.jpg"},
        {"--intensity=0 " + in + " --out-dir " + dir.file("new/nested/folder"), "new/nested/folder/in.jpg"},
        {"--out-dir " + dir.file("dashes") + " -- -dashed.jpg", "dashes/-dashed.jpg"},
    };
    // The working folder belongs to the whole test process and is inherited by the commands it
    // starts. It is put back at the end, or later tests would run from a temporary folder.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    for (const Case& c : cases) {
        const CliRun r = run("render --filter L1 --no-progress " + c.args);
        // EXPECT and not ASSERT: leaving the test here would skip the line that restores the
        // working folder.
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_TRUE(decodeImageFile(dir.file(c.written))) << c.args;
    }
    fs::current_path(previous);
}

/// Runs brimlux-cli with the interrupting library preloaded, so that `signal`
/// arrives while the output's temporary file is complete and not yet renamed.
/// The exit status, or minus the signal that ended it.
int runInterruptedDuringWrite(const std::vector<std::string>& args, int signal, const std::string& log) {
    // Started without a shell on purpose. A shell reports death by SIGTERM as 128 + 15 = 143, the
    // same number as a proper exit with 143, so the difference this test is about would be lost.
    // It also means that arguments need no quoting.
    std::vector<std::string> arguments{BRIMLUX_CLI_PATH};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<std::string> environment = preloading(BRIMLUX_INTERRUPT_DURING_WRITE);
    // Tells the preloaded library which signal to send, so one library serves all cases.
    environment.push_back("BRIMLUX_TEST_INTERRUPT_SIGNAL=" + std::to_string(signal));
    return finish(start(arguments, environment, log));
}

// Interrupted in the middle of writing its output, the command exits as a
// shell expects of an interrupted command and leaves no temporary behind.
TEST_F(Cli, InterruptedWriteLeavesNothingBehind) {
    const std::string in = photo("large.jpg", 2400, 1600);
    fs::create_directory(dir.path() / "out");
    struct Case {
        std::vector<std::string> args;
        // By shell custom the status is 128 plus the signal number: SIGTERM is 15 and gives 143,
        // SIGINT is 2 and gives 130.
        int signal, exitStatus;
    };
    const Case cases[] = {
        {{"render", "--filter", "S7", "--no-progress", in, "-o", dir.file("out/render.jpg")}, SIGTERM, 143},
        {{"render", "--filter", "S7", "--no-progress", in, "--out-dir", dir.file("out")}, SIGINT, 130},
        {{"thumbnails", in, "-o", dir.file("out/sheet.png")}, SIGTERM, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + ", signal " + std::to_string(c.signal));
        // Negative: killed by that signal instead of exiting.
        EXPECT_EQ(runInterruptedDuringWrite(c.args, c.signal, dir.file("stderr.txt")), c.exitStatus);
        EXPECT_NE(slurp(dir.file("stderr.txt")).find("interrupted"), std::string::npos);
        // The folder is shared by the cases, so it has to be empty after each. This rules out a
        // finished output as well as a temporary file.
        EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
    }
}

TEST_F(Cli, ATransparentPhotoKeepsItsAlphaInAPngAndLiesOnWhiteInAJpeg) {
    // A photo whose outer 8 pixels are transparent, as a cut-out is.
    Bitmap cutOut = *photoLike(64, 48);
    // The opaque part left over is x from 8 to 55 and y from 8 to 39. All four bytes of a border
    // pixel become 0, so its hidden colour is black: a JPEG that merely dropped the alpha would
    // show a black frame, not a white one.
    for (int y = 0; y < cutOut.height(); ++y)
        for (int x = 0; x < cutOut.width(); ++x)
            if (x < 8 || y < 8 || x >= 56 || y >= 40) std::fill_n(cutOut.row(y) + 4 * x, 4, uint8_t(0));
    const std::string in = dir.file("cut-out.png");
    ASSERT_TRUE(writeFileAtomically(in, *encodePng(cutOut)));
    // Run with two dust settings, since an overlay could otherwise put marks on the transparent
    // border or change its alpha.
    for (const char* dust : {"D0", "D3"}) {
        SCOPED_TRACE(dust);
        const std::string png = dir.file(std::string("out-") + dust + ".png"),
                          jpeg = dir.file(std::string("out-") + dust + ".jpg");
        ASSERT_EQ(run(std::string("render --filter S7 --dust ") + dust + " " + in + " -o " + png).status, 0);
        ASSERT_EQ(run(std::string("render --filter S7 --dust ") + dust + " " + in + " -o " + jpeg).status, 0);
        const auto keptAlpha = decodeImageFile(png), onWhite = decodeImageFile(jpeg);
        ASSERT_TRUE(keptAlpha && onWhite);
        // Pixel (2, 2), inside the transparent border. Four bytes make a pixel, the last being
        // alpha. The centre below is pixel (32, 24).
        const uint8_t* corner = keptAlpha->bitmap->row(2) + 4 * 2;
        const uint8_t* centre = keptAlpha->bitmap->row(24) + 4 * 32;
        EXPECT_EQ(corner[3], 0);
        EXPECT_EQ(centre[3], 255);
        const uint8_t* paper = onWhite->bitmap->row(2) + 4 * 2;
        // Not exactly 255, because JPEG is lossy and may shift the white a little.
        for (int c = 0; c < 3; ++c) EXPECT_GE(paper[c], 250) << "channel " << c;
        // Inside, both show the same picture (as far as JPEG keeps it).
        auto innerMean = [](const Bitmap& b, int c) {
            // Averages one channel over x from 24 to 39 and y from 16 to 31, which is 16 x 16 =
            // 256 pixels, hence the divisor. The square keeps at least 8 pixels from the border,
            // and the mean evens out JPEG errors in single pixels.
            double sum = 0;
            for (int y = 16; y < 32; ++y)
                for (int x = 24; x < 40; ++x) sum += b.row(y)[4 * x + c];
            return sum / 256;
        };
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(innerMean(*onWhite->bitmap, c), innerMean(*keptAlpha->bitmap, c), 3) << "channel " << c;
    }
}

TEST_F(Cli, FiltersAndThumbnailsAndHelp) {
    CliRun r = run("filters");
    ASSERT_EQ(r.status, 0);
    // One line more than 33, the highest number of a built-in look in this list. Adding or
    // removing a built-in look changes this count and the numbers expected in the test of own
    // looks.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 34);
    // The exact blanks matter here. The column widths depend on the longest name, so this line
    // holds only while no longer own look is installed.
    EXPECT_NE(r.out.find("5    S7    Nature     L5"), std::string::npos) << r.out;

    const std::string in = photo("in.jpg", 300, 200);
    r = run("thumbnails " + in + " -o " + dir.file("sheet.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto sheet = decodeImageFile(dir.file("sheet.png"));
    ASSERT_TRUE(sheet);
    EXPECT_GT(sheet->bitmap->width(), 11 * 210);  // 11 thumbnails of 210 x 140 in a row

    for (const char* command : {"render", "filters", "thumbnails", "looks"}) {
        r = run(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can match only at the very start, so this asks that the help
        // begins with the usage line.
        EXPECT_EQ(r.out.rfind("Usage: brimlux-cli " + std::string(command), 0), 0u) << r.out;
    }
}

TEST_F(Cli, OwnLooksAreAddedListedRenderedAndRemoved) {
    // The title is a path out of the folder, to show that it is not used for naming: the look is
    // listed as "swap", after its file.
    std::string swap = "TITLE \"../../evil\"\nLUT_3D_SIZE 2\n";
    // Red changes fastest in a .cube file, so i = 1 is the pure red corner. It is written as "0 0
    // 1", which is blue, and i = 4, pure blue, becomes "1 0 0". The table swaps red and blue, a
    // change too strong to miss.
    for (int i = 0; i < 8; ++i)
        swap += std::to_string(i >> 2) + " " + std::to_string(i >> 1 & 1) + " " + std::to_string(i & 1) + "\n";
    const std::string cube = dir.file("swap.cube"), bad = dir.file("bad.cube");
    // The unnamed stream is closed at the end of the statement, so the text is on disk before a
    // command reads it.
    std::ofstream(cube) << swap;
    std::ofstream(bad) << "LUT_3D_SIZE 2\n0 0 0\n0 0 zero\n";
    const std::string in = photo("in.jpg", 120, 80);

    CliRun r = run("looks add " + cube + " " + bad);
    EXPECT_EQ(r.status, 1) << "one refused, the other still added";
    EXPECT_EQ(r.out, "added swap\n");
    EXPECT_NE(r.err.find(bad + ": line 3: 'zero' is not a number"), std::string::npos) << r.err;
    // Adds the same file again under another name. That is allowed, as only names have to be
    // unique.
    ASSERT_EQ(run("looks add " + cube + " --name 'Cross process'").status, 0);
    // Cross process was added last but is listed first, so the list is not in order of adding.
    EXPECT_EQ(run("looks list").out, "Cross process\nswap\n");
    r = run("filters");
    EXPECT_NE(r.out.find("34   Cross process Yours"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("35   swap          Yours"), std::string::npos) << "columns fit the longest name\n" << r.out;
    EXPECT_NE(r.out.find("33   R9            Selfie"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(cube), swap) << "the original is only read";

    // The look by name, and the same file given directly, make the same photo;
    // a built-in look makes another.
    ASSERT_EQ(run("render --filter 'Cross process' " + in + " -o " + dir.file("named.png")).status, 0);
    // The outputs are PNG, which loses nothing, so bytes can be compared. This one has dust D1 and
    // the named one has no dust option, so they must differ. The render to plain.png below leaves
    // the dust out and must match the named one.
    ASSERT_EQ(run("render --lut " + cube + " --dust D1 -i 100 " + in + " -o " + dir.file("file.png")).status, 0);
    ASSERT_EQ(run("render --filter S7 --dust D1 " + in + " -o " + dir.file("builtin.png")).status, 0);
    const auto named = decodeImageFile(dir.file("named.png")), file = decodeImageFile(dir.file("file.png")),
               builtin = decodeImageFile(dir.file("builtin.png"));
    ASSERT_TRUE(named && file && builtin);
    EXPECT_FALSE(sameBytes(*named->bitmap, *file->bitmap)) << "dust D1 is laid over one of them only";
    ASSERT_EQ(run("render --lut " + cube + " " + in + " -o " + dir.file("plain.png")).status, 0);
    EXPECT_TRUE(sameBytes(*named->bitmap, *decodeImageFile(dir.file("plain.png"))->bitmap));
    // Names are found whatever their letter case, when only one look has the name so.
    ASSERT_EQ(run("render --filter 'cross PROCESS' " + in + " -o " + dir.file("any-case.png")).status, 0);
    EXPECT_TRUE(sameBytes(*named->bitmap, *decodeImageFile(dir.file("any-case.png"))->bitmap));
    ASSERT_EQ(run("render --filter s7 --dust D1 " + in + " -o " + dir.file("builtin-any-case.png")).status, 0);
    EXPECT_TRUE(sameBytes(*builtin->bitmap, *decodeImageFile(dir.file("builtin-any-case.png"))->bitmap));
    EXPECT_FALSE(sameBytes(*file->bitmap, *builtin->bitmap));
    // A built-in look's own lookup image, given as a file, is that look through the same chain.
    ASSERT_EQ(run("render --lut " + testAssetFolder() + "/L5.png --dust D1 " + in + " -o " + dir.file("l5.png")).status, 0);
    ASSERT_EQ(run("render --filter case:L5 --dust D1 " + in + " -o " + dir.file("case-l5.png")).status, 0);
    EXPECT_TRUE(sameBytes(*decodeImageFile(dir.file("l5.png"))->bitmap, *decodeImageFile(dir.file("case-l5.png"))->bitmap));

    // Status 2 means that the command line could not be acted on, and 1 that a proper request was
    // refused. The same bad file therefore gives 2 as --lut but 1 in 'looks add'. The cases count
    // on both looks being installed, as their names appear in the messages.
    const struct {
        std::string args;
        int status;
        std::string message;
    } mistakes[] = {
        {"looks", 2, "say what to do: add, list or remove"},
        {"looks add", 2, "'looks add' needs a FILE"},
        {"looks add " + cube + " " + bad + " --name x", 2, "--name names one look"},
        {"looks list --name x", 2, "--name is for 'looks add'"},
        {"looks rename swap", 2, "unknown action 'rename'"},
        {"looks add " + cube, 1, "there is already a look named 'swap'"},
        {"looks add " + cube + " --name R9", 1, "'R9' is the name of a built-in look"},
        {"looks add " + dir.file("none.cube"), 1, "none.cube"},
        {"looks remove nothing", 1, "no look named 'nothing'"},
        {"render --lut " + bad + " " + in + " -o " + dir.file("x.jpg"), 2, bad + ": line 3: 'zero' is not a number"},
        {"render --lut " + cube + " --filter S7 " + in + " -o " + dir.file("x.jpg"), 2, "either --filter NAME or --lut FILE"},
        {"render --filter Swapped " + in + " -o " + dir.file("x.jpg"), 2, "yours: 'Cross process', 'swap'"},
        {"looks add " + in, 1, in + ": not a look file (.cube, Hald image or lookup image)"},
    };
    for (const auto& m : mistakes) {
        r = run(m.args);
        EXPECT_EQ(r.status, m.status) << m.args;
        EXPECT_NE(r.err.find(m.message), std::string::npos) << m.args << "\n" << r.err;
    }
    // Checked once for all the refused renders above that name this output.
    EXPECT_FALSE(fs::exists(dir.file("x.jpg")));

    ASSERT_EQ(run("looks remove swap").status, 0);
    // Also shows that none of the mistakes above added or removed a look.
    EXPECT_EQ(run("looks list").out, "Cross process\n");
    // Removing a look must not touch the file it was added from.
    EXPECT_TRUE(fs::exists(cube));
}

}  // namespace
}  // namespace brimlux::test
