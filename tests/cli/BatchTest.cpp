// SPDX-License-Identifier: MIT
// Batches as an outside job runner drives them: reports, shards, reruns after
// a crash, and outputs that do not depend on when or where they were made.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "cli/BatchReport.h"
#include "cli/Shard.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/cli/Spawn.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAssets.h"

namespace brimlux::test {
namespace {

namespace fs = std::filesystem;
using namespace imaging;

std::string contentOf(const fs::path& path) {
    auto bytes = readWholeFile(path.string());
    return bytes ? std::move(bytes).value() : std::string();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(BatchReport, JsonStringsKeepEveryByteOfAName) {
    struct Case {
        std::string bytes, json;
    };
    const Case cases[] = {
        {"photo.jpg", R"("photo.jpg")"},
        {"a \"quoted\" \\ name", R"("a \"quoted\" \\ name")"},
        {"tab\tnew\nline\x1b", R"("tab\u0009new\u000aline\u001b")"},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80 \x7f", "\"caf\xc3\xa9 \xf0\x9f\x98\x80 \x7f\""},  // UTF-8 stays as it is
        {"caf\xe9.jpg", R"("caf\udce9.jpg")"},                                           // Latin-1
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                                               // overlong '/'
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},                                     // a surrogate
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},                           // past U+10FFFF
        {"cut \xe2\x82", R"("cut \udce2\udc82")"},                                       // a sequence cut short
        {"\xe2\x82\xac\xff", "\"\xe2\x82\xac\\udcff\""},                                 // valid, then not
    };
    for (const Case& c : cases) EXPECT_EQ(cli::jsonString(c.bytes), c.json) << c.json;
}

TEST(BatchReport, EachOutcomeIsOneLineOfJson) {
    using Outcome = cli::ReportEntry::Outcome;
    EXPECT_EQ(cli::reportLine({"in.jpg", "out/in.jpg", Outcome::rendered, "", 1.23456}),
              R"({"input":"in.jpg","output":"out/in.jpg","status":"ok","error":null,"seconds":1.235})"
              "\n");
    EXPECT_EQ(cli::reportLine({"in.jpg", "out/in.jpg", Outcome::skipped, "", 0}),
              R"({"input":"in.jpg","output":"out/in.jpg","status":"skipped","error":null,"seconds":0.000})"
              "\n");
    EXPECT_EQ(cli::reportLine({"bad.jpg", std::nullopt, Outcome::failed, "bad.jpg: truncated\nJPEG", 0.5}),
              R"({"input":"bad.jpg","output":null,"status":"failed","error":"bad.jpg: truncated\u000aJPEG","seconds":0.500})"
              "\n");
}

// Many processes share one report on a machine: every line arrives whole.
TEST(BatchReport, LinesOfManyProcessesNeverMix) {
    TempDir dir;
    const std::string path = dir.file("report.jsonl");
    constexpr int processes = 8, lines = 200;
    auto entry = [](int process, int line) {
        // Long enough that a line split in two writes would show.
        return cli::ReportEntry{std::string(2000, char('a' + process)) + std::to_string(line), "out.jpg",
                                cli::ReportEntry::Outcome::rendered, "", 0.25};
    };
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto report = cli::BatchReport::open(path);
            for (int i = 0; report && i < lines; ++i)
                if (!report->add(entry(p, i))) _exit(1);
            _exit(report ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) EXPECT_EQ(finish(child), 0);
    std::multiset<std::string> expected, got;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < lines; ++i) expected.insert(cli::reportLine(entry(p, i)));
    for (const std::string& line : linesOf(contentOf(path))) got.insert(line + "\n");
    EXPECT_EQ(got.size(), size_t(processes * lines));
    EXPECT_TRUE(got == expected);
}

TEST(Shard, KOfNIsCheckedWithAClearReason) {
    struct Case {
        std::string text;
        int index, count;       // when accepted
        std::string complaint;  // when refused
    };
    const Case cases[] = {
        {"1/1", 1, 1, ""},
        {"3/4", 3, 4, ""},
        {"4/4", 4, 4, ""},
        {"0/4", 0, 0, "K counts from 1 (1 to 4); add 1 to an index that counts from 0"},
        {"5/4", 0, 0, "K must be from 1 to 4"},
        {"3", 0, 0, "give K/N"},
        {"1/0", 0, 0, "N must be a whole number from 1"},
        {"-1/4", 0, 0, "K must be a whole number from 1 to 4"},
        {"1/x", 0, 0, "N must be a whole number"},
        {"1/2/3", 0, 0, "N must be a whole number"},
        {"", 0, 0, "give K/N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto shard = cli::parseShard(c.text);
        if (c.complaint.empty()) {
            ASSERT_TRUE(shard) << shard.error();
            EXPECT_EQ(shard->index, c.index);
            EXPECT_EQ(shard->count, c.count);
        } else {
            ASSERT_FALSE(shard);
            EXPECT_NE(shard.error().find(c.complaint), std::string::npos) << shard.error();
            EXPECT_NE(shard.error().find("'" + c.text + "'"), std::string::npos) << shard.error();
        }
    }
}

TEST(Shard, TheShardsTakeEveryInputOnceWhateverTheOrderGiven) {
    const std::vector<std::string> given = {"b.jpg", "a.jpg", "d/e.jpg", "caf\xe9.jpg", "c.jpg", "a.jpg", "B.jpg"};
    std::vector<std::string> reversed(given.rbegin(), given.rend());
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        std::multiset<std::string> taken;
        for (int k = 1; k <= n; ++k) {
            const auto mine = cli::inputsOfShard(cli::batchOrder(given), {k, n});
            EXPECT_EQ(mine, cli::inputsOfShard(cli::batchOrder(reversed), {k, n}));
            taken.insert(mine.begin(), mine.end());
        }
        const std::set<std::string> once(given.begin(), given.end());  // "a.jpg" was given twice
        EXPECT_EQ(taken, std::multiset<std::string>(once.begin(), once.end()));
    }
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        testAssetFolder();  // the stand-in assets are in $BRIMLUX_ASSETS
        fs::create_directories(dir.path() / "in");
    }

    std::string photo(const std::string& name, int w, int h, uint32_t seed = 1) {
        PhotoMetadata metadata;
        metadata.captureTime = 1'700'000'000;
        JpegEncodeOptions options;
        options.metadata = &metadata;
        auto bytes = encodeJpeg(*photoLike(w, h, seed), options);
        EXPECT_TRUE(bytes);
        const std::string path = dir.file("in/" + name);
        EXPECT_TRUE(writeFileAtomically(path, *bytes));
        return path;
    }

    /// brimlux-cli with `args`, the person's looks of this test only.
    int cli(std::vector<std::string> args, std::vector<std::string> environment = {}) {
        args.insert(args.begin(), BRIMLUX_CLI_PATH);
        environment.push_back("BRIMLUX_DATA_DIR=" + dir.file("data"));
        return finish(start(args, environment, log));
    }

    /// The outputs in `folder`, by name, hidden files included.
    std::map<std::string, std::string> outputsIn(const std::string& folder) const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path() / folder))
            files[entry.path().filename().string()] = contentOf(entry.path());
        return files;
    }

    TempDir dir;
    std::string log = dir.file("log.txt");
};

// Two runs an hour and a day apart give the same bytes: nothing of the time
// of the render lands in the output.
TEST_F(Batch, TheSameRenderGivesTheSameBytes) {
    const std::string in = photo("photo.jpg", 200, 150);
    for (const std::string extension : {".jpg", ".png"}) {
        SCOPED_TRACE(extension);
        const std::string first = dir.file("first" + extension), second = dir.file("second" + extension);
        ASSERT_EQ(cli({"render", "-f", "L5", "--dust", "D2", in, "-o", first}), 0) << contentOf(log);
        std::vector<std::string> environment = preloading(BRIMLUX_SHIFTED_CLOCK);
        environment.push_back("BRIMLUX_TEST_CLOCK_SHIFT=90061");
        ASSERT_EQ(cli({"render", "-f", "L5", "--dust", "D2", in, "-o", second}, environment), 0) << contentOf(log);
        EXPECT_GT(contentOf(first).size(), 1000u);
        EXPECT_TRUE(contentOf(first) == contentOf(second));
    }
}

TEST_F(Batch, ReportsEachInputAndSkipsWhatExists) {
    const std::string a = photo("a.jpg", 64, 48), b = photo("b.jpg", 48, 64, 2);
    const std::string broken = dir.file("in/broken.jpg");
    std::string half = contentOf(a);
    half.resize(half.size() / 2);
    ASSERT_TRUE(writeFileAtomically(broken, {reinterpret_cast<const uint8_t*>(half.data()), half.size()}));
    const std::string report = dir.file("report.jsonl"), out = dir.file("out");
    const std::vector<std::string> batch = {"render", "-f", "L9", "--no-progress", "--report", report, "--out-dir", out};
    auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), batch.begin(), batch.end());
        return cli(extra);
    };

    EXPECT_EQ(run({a, broken, b}), 1);  // one failed: the others are written
    std::string lines = contentOf(report);
    EXPECT_EQ(linesOf(lines).size(), 3u);
    EXPECT_NE(lines.find(R"({"input":")" + a + R"(","output":")" + out + R"(/a.jpg","status":"ok","error":null,"seconds":)"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find(R"({"input":")" + broken + R"(","output":")" + out + R"(/broken.jpg","status":"failed","error":")" +
                         broken + ": truncated JPEG\""),
              std::string::npos)
        << lines;
    const auto written = outputsIn("out");

    // The rerun renders only what is missing, and adds to the report.
    EXPECT_EQ(run({a, broken, b, "--skip-existing"}), 1);
    lines = contentOf(report);
    EXPECT_EQ(linesOf(lines).size(), 6u);
    EXPECT_EQ(count(lines, R"("status":"skipped")"), 2u) << lines;
    EXPECT_EQ(count(lines, R"("status":"failed")"), 2u) << lines;
    EXPECT_TRUE(outputsIn("out") == written);
    EXPECT_EQ(run({a, b, "--skip-existing"}), 0);  // done already is done

    // Command lines that cannot work render nothing.
    struct Refused {
        std::vector<std::string> args;
        std::string complaint;
    };
    const Refused refused[] = {
        {{"render", "-f", "L9", "--force", "--skip-existing", a, "--out-dir", out}, "not both"},
        {{"render", "-f", "L9", "--report", dir.file("no/such/folder/r.jsonl"), a, "--out-dir", dir.file("o2")}, "r.jsonl"},
        {{"render", "-f", "L9", "--shard", "0/3", a, "--out-dir", dir.file("o2")}, "K counts from 1"},
        {{"render", "-f", "L9", "--files-from", dir.file("missing.txt"), "--out-dir", dir.file("o2")}, "missing.txt"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.complaint);
        EXPECT_EQ(cli(r.args), 2);
        EXPECT_NE(contentOf(log).find(r.complaint), std::string::npos) << contentOf(log);
        EXPECT_FALSE(fs::exists(dir.path() / "o2") && !fs::is_empty(dir.path() / "o2"));
    }
}

// Two inputs that would write one output are refused even when they fall into
// different shards, which never see each other's work.
TEST_F(Batch, ShardsSplitTheSortedListAndPlanTheWholeBatch) {
    fs::create_directories(dir.path() / "in/other");
    const std::string a = photo("a.jpg", 40, 30), b = photo("b.jpg", 40, 30, 2), c = photo("c.jpg", 40, 30, 3);
    const std::string twin = photo("other/a.jpg", 40, 30, 4);
    const std::string list = dir.file("list.txt");
    const std::string names = c + '\0' + twin + '\0' + a + '\0';  // NUL-separated, as find -print0 writes
    ASSERT_TRUE(writeFileAtomically(list, {reinterpret_cast<const uint8_t*>(names.data()), names.size()}));
    const std::string report = dir.file("report.jsonl");
    std::map<std::string, int> statuses;
    for (const std::string shard : {"1/2", "2/2"}) {
        statuses[shard] = cli({"render", "-f", "L2", "--no-progress", "--shard", shard, "--report", report, "--files-from", list,
                               b, "--out-dir", dir.file("out")});
    }
    // Sorted: in/a.jpg, in/b.jpg, in/c.jpg, in/other/a.jpg; the last would write out/a.jpg again.
    EXPECT_EQ(statuses["1/2"], 0);
    EXPECT_EQ(statuses["2/2"], 1);
    const std::string lines = contentOf(report);
    EXPECT_EQ(linesOf(lines).size(), 4u) << lines;
    EXPECT_NE(lines.find(R"({"input":")" + twin + R"(","output":")" + dir.file("out") + R"(/a.jpg","status":"failed")"),
              std::string::npos)
        << lines;
    const auto outputs = outputsIn("out");
    EXPECT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs.count("a.jpg") + outputs.count("b.jpg") + outputs.count("c.jpg"), 3u);
}

// The batch under GNU parallel, two shards side by side, killed as a crash
// would kill it once each shard has written two photos and is in the middle
// of its third; the rerun with --skip-existing finishes it. Every photo then
// exists once, as a single process renders it, and nothing half-written stays.
TEST_F(Batch, AParallelRunKilledMidwayFinishesOnARerun) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 10; ++i) inputs.push_back(photo("p" + std::to_string((i * 7) % 10) + ".jpg", 96, 64, uint32_t(i)));
    const std::vector<std::string> render = {"render", "-f", "S7", "--dust", "D1", "--no-progress", "--jobs", "1"};

    std::vector<std::string> single = render;
    single.insert(single.end(), {"--out-dir", dir.file("single")});
    single.insert(single.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(cli(single), 0) << contentOf(log);
    const auto expected = outputsIn("single");
    ASSERT_EQ(expected.size(), inputs.size());

    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string report = dir.file("report.jsonl");
    auto underParallel = [&](const std::vector<std::string>& prefix) {
        std::vector<std::string> args = {"parallel", "--will-cite", "-j", "2"};
        args.insert(args.end(), prefix.begin(), prefix.end());
        args.push_back(BRIMLUX_CLI_PATH);
        args.insert(args.end(), render.begin(), render.end());
        args.insert(args.end(), {"--skip-existing", "--report", report, "--out-dir", dir.file("out"), "--shard", "{}/2"});
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.insert(args.end(), {":::", "1", "2"});
        return args;
    };
    const std::vector<std::string> environment = {"HOME=" + dir.file("home"), "BRIMLUX_DATA_DIR=" + dir.file("data")};
    fs::create_directories(dir.path() / "home");

    // Held in the third write of each shard; the FIFO says when both are.
    const std::string note = dir.file("held");
    ASSERT_EQ(mkfifo(note.c_str(), 0600), 0);
    const int held = ::open(note.c_str(), O_RDWR | O_CLOEXEC);  // never at end of file while the test reads
    ASSERT_GE(held, 0);
    // The preload goes to brimlux-cli alone, not to parallel itself.
    std::vector<std::string> holding = preloading(BRIMLUX_INTERRUPT_DURING_WRITE);
    holding.insert(holding.begin(), "env");
    holding.insert(holding.end(), {"BRIMLUX_TEST_HOLD_AT=3", "BRIMLUX_TEST_HOLD_NOTE=" + note});
    const pid_t run = start(underParallel(holding), environment, log);
    ASSERT_GT(run, 0);
    std::string pids;
    while (count(pids, "\n") < 2) {
        char buffer[64];
        const ssize_t n = ::read(held, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        pids.append(buffer, size_t(n));
    }
    ::close(held);
    ::kill(-run, SIGKILL);
    for (const std::string& pid : linesOf(pids))
        if (!pid.empty()) ::kill(pid_t(std::stoi(pid)), SIGKILL);
    EXPECT_EQ(finish(run), -SIGKILL);
    // Gone for good, not zombies a rerun would take for writers still at work:
    // the killed processes come to this one (a subreaper) to be reaped.
    while (waitpid(-1, nullptr, 0) > 0) {}

    const auto midway = outputsIn("out");
    size_t whole = 0, partial = 0;
    for (const auto& [name, bytes] : midway) (name[0] == '.' ? partial : whole) += 1;
    EXPECT_EQ(whole, 4u);
    EXPECT_EQ(partial, 2u);  // the held writes' temporaries, as a crash leaves them
    const std::string firstRun = contentOf(report);
    EXPECT_EQ(count(firstRun, R"("status":"ok")"), 4u) << firstRun;

    ASSERT_EQ(finish(start(underParallel({}), environment, log)), 0) << contentOf(log);
    EXPECT_TRUE(outputsIn("out") == expected);
    const std::string lines = contentOf(report);
    EXPECT_EQ(linesOf(lines).size(), 14u) << lines;
    EXPECT_EQ(count(lines, R"("status":"skipped")"), 4u) << lines;
    for (const std::string& in : inputs) {
        size_t rendered = 0;
        for (const std::string& line : linesOf(lines))
            rendered += line.find(R"({"input":")" + in + R"(")") == 0 && line.find(R"("status":"ok")") != std::string::npos;
        EXPECT_EQ(rendered, 1u) << in << "\n" << lines;
    }
}

}  // namespace
}  // namespace brimlux::test
