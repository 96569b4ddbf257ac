// SPDX-License-Identifier: MIT
// brimlux-cli classic: the render conventions (atomic outputs, --force, one bad
// file reported while the rest go on, exit status) and the list.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

#include "classic/filters/FilterTypeO.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

// Launches the installed classic command through the shell and judges it by its exit status, its
// captured output and the files it leaves behind. A test makes its photos in the fixture's
// temporary folder, joins their paths into one argument string, runs it, then decodes the results
// or checks that none exist. Both streams go to the same two files on each run, so their text is
// read into the returned struct before another run overwrites it. The expected status is 0 for
// success, 1 when a photo fails and 2 when the command line itself is wrong.
struct ClassicRun {
    int status;
    std::string out, err;
};

class ClassicCli : public ::testing::Test {
protected:
    ClassicRun run(const std::string& args) {
        testAssetFolder();  // stand-in assets: no classic dust among them
        const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        // The arguments reach the shell unquoted, so a path with a blank in it would be split in
        // two. The call returns after the command has ended, so both capture files are complete
        // when read.
        const int raw = std::system((std::string(BRIMLUX_CLI_PATH) + " classic " + args + " >" + out + " 2>" + err).c_str());
        const auto slurp = [](const std::string& path) {
            std::stringstream s;
            s << std::ifstream(path).rdbuf();
            return s.str();
        };
        // The raw value is a wait status, not an exit code: on Linux an exit with 2 arrives as
        // 512. A run that did not exit normally becomes -1, which no test expects.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }
    std::string photo(const std::string& name, int width = 90, int height = 60) {
        auto bytes = imaging::encodeJpeg(*photoLike(width, height));
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(imaging::writeFileAtomically(dir.file(name), *bytes));
        return dir.file(name);
    }
    // GoogleTest builds a new fixture object for each test, so outputs of one test cannot satisfy
    // the checks of another.
    TempDir dir;
};

TEST_F(ClassicCli, ListsTheThirtyNamesInOrder) {
    const ClassicRun r = run("--list");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    // The expected text comes from the filter table itself, and the whole output is compared, so
    // an extra heading or a changed order fails too.
    for (classic::FilterTypeO f : classic::kAllFilterTypeO) expected += std::string(classic::nameOf(f)) + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(ClassicCli, ABadInputIsReportedByNameWhileTheOthersAreWritten) {
    const std::string good = photo("good.jpg");
    const ClassicRun r =
        run("--recipe huePurpleAdjust --no-progress " + good + " " + dir.file("missing.jpg") + " --out-dir " + dir.file("out"));
    // One failed input is enough for status 1, even though the other photo was written.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.jpg"), std::string::npos) << r.err;
    auto written = imaging::decodeImageFile(dir.file("out/good.jpg"));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->bitmap->width(), 90);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/missing.jpg")));
}

TEST_F(ClassicCli, APhotoOfManyMegapixelsIsWrittenAndTheProgramEndsCleanly) {
    // Its buffers are large enough to be mapped on their own, and the pools
    // that keep them are emptied while the program exits.
    const std::string in = photo("large.jpg", 2400, 1600);
    const ClassicRun r = run("--recipe huePurpleAdjust --no-progress " + in + " -o " + dir.file("large-out.jpg"));
    EXPECT_EQ(r.status, 0) << r.err;
    auto written = imaging::decodeImageFile(dir.file("large-out.jpg"));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->bitmap->width(), 2400);
}

TEST_F(ClassicCli, ExistingOutputsAreKeptWithoutForce) {
    const std::string in = photo("in.jpg"), out = dir.file("out.png");
    // Plain text under a .png name: the decode at the end can succeed only if --force really
    // replaced it.
    std::ofstream(out) << "keep me";
    ClassicRun r = run("--recipe cubeFilter7 " + in + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    std::stringstream kept;
    kept << std::ifstream(out).rdbuf();
    EXPECT_EQ(kept.str(), "keep me");
    r = run("--recipe cubeFilter7 --force " + in + " -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(imaging::decodeImageFile(out));
}

TEST_F(ClassicCli, AMissingAssetFailsThePhotoNotTheProgram) {
    // The stand-in assets have no "dust-1": filter1 cannot run, and says why.
    const ClassicRun r = run("--recipe filter1 " + photo("a.jpg") + " -o " + dir.file("a-out.jpg"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("filter1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dust-1"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a-out.jpg")));
}

TEST_F(ClassicCli, WrongCommandLinesAreUsageErrors) {
    // The test creates none of these files, so status 2 instead of 1 shows that the mistake in the
    // line is found before a missing input counts.
    for (const char* args : {"--recipe filter12 x.jpg -o y.jpg", "x.jpg -o y.jpg", "--recipe filter1 x.jpg",
                             "--recipe filter1 a.jpg b.jpg -o y.jpg", "--list --recipe filter1"}) {
        const ClassicRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

}  // namespace
}  // namespace brimlux::test
