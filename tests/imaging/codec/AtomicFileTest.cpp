// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "platform/imaging/codec/AtomicFile.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using test::TempDir;
using testing::fileNamesIn;
using testing::readFile;
using testing::writeFile;

// Checks that an atomic write either puts the whole content under the target name or fails and
// leaves the folder as it was, and that a whole-file read gives the exact bytes or an error naming
// the path. Tests list the folder after a write, because a temporary left beside the target would
// show there. Later ones plant temporaries by hand to see which of them the next write clears
// away. bytesOf only views the string it is given, so a string made from a literal lasts just to
// the end of the full expression, which covers the write call.
std::span<const uint8_t> bytesOf(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

TEST(AtomicFile, CreatesNewFileWithContentAndReadableMode) {
    TempDir folder;
    const std::string target = folder.file("photo.jpg");
    const std::string content(100'000, 'x');
    ASSERT_TRUE(writeFileAtomically(target, bytesOf(content)).ok());
    EXPECT_EQ(readFile(folder.file("photo.jpg")), content);
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"photo.jpg"});
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0600, 0600);  // owner can read and write, whatever the umask
}

TEST(AtomicFile, EmptyContentMakesEmptyFile) {
    TempDir folder;
    ASSERT_TRUE(writeFileAtomically(folder.file("empty.png"), {}).ok());
    EXPECT_EQ(readFile(folder.file("empty.png")), "");
}

TEST(AtomicFile, KeepLeavesExistingFileUntouchedAndNamesIt) {
    TempDir folder;
    writeFile(folder.file("photo.jpg"), std::string("original"));
    const std::string target = folder.file("photo.jpg");
    const Status status = writeFileAtomically(target, bytesOf("new content"), ExistingFile::keep);
    // Keeping the existing file counts as a failure, so a caller learns that its content was not
    // written.
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(target), std::string::npos) << status.error();
    EXPECT_NE(status.error().find("exists"), std::string::npos) << status.error();
    EXPECT_EQ(readFile(folder.file("photo.jpg")), "original");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"photo.jpg"});
}

TEST(AtomicFile, ReplaceOverwritesExistingFile) {
    TempDir folder;
    // The old content is longer on purpose: writing over it in place without cutting it would
    // leave "newginal, longer than..." behind.
    writeFile(folder.file("photo.jpg"), std::string("original, longer than the new content"));
    ASSERT_TRUE(writeFileAtomically(folder.file("photo.jpg"), bytesOf("new"), ExistingFile::replace).ok());
    EXPECT_EQ(readFile(folder.file("photo.jpg")), "new");
    EXPECT_EQ(fileNamesIn(folder.path()), std::vector<std::string>{"photo.jpg"});
}

TEST(AtomicFile, FileNameWithoutFolderGoesToWorkingFolder) {
    TempDir folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    const Status status = writeFileAtomically("bare.png", bytesOf("data"));
    // The working folder belongs to the whole process, so it is restored before the status is
    // checked. A failed write would otherwise end the test with later tests still inside a
    // temporary folder.
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(readFile(folder.file("bare.png")), "data");
}

// Each case is a target that cannot be written; the error names it and the
// folder holds exactly what it held before.
TEST(AtomicFile, FailuresNameThePathAndLeaveNoTemporary) {
    TempDir folder;
    writeFile(folder.file("plain-file"), std::string("x"));
    ASSERT_EQ(::mkdir(folder.file("existing-folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(folder.file("locked").c_str(), 0555), 0);
    // Root ignores folder permissions; sysfs refuses new files to everyone.
    const bool lockedFolderHolds = ::access(folder.file("locked").c_str(), W_OK) != 0;
    const std::string unwritable = lockedFolderHolds ? folder.file("locked/out.jpg") : "/sys/brimlux-out.jpg";

    struct Case {
        std::string target;
        ExistingFile existing;
    };
    // The targets fail for different reasons: a parent without write permission, a parent that is
    // missing, a parent that is a plain file, a target that is itself a folder, which even replace
    // must not swap out, and a path ending in a slash, which has no file name.
    const Case cases[] = {
        {unwritable, ExistingFile::keep},
        {unwritable, ExistingFile::replace},
        {folder.file("missing-folder/out.jpg"), ExistingFile::keep},
        {folder.file("plain-file/out.jpg"), ExistingFile::keep},
        {folder.file("existing-folder"), ExistingFile::replace},
        {folder.file("existing-folder"), ExistingFile::keep},
        {folder.file("out/"), ExistingFile::replace},
    };
    const auto before = fileNamesIn(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Status status = writeFileAtomically(c.target, bytesOf("data"), c.existing);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().find(c.target), std::string::npos) << status.error();
        EXPECT_EQ(fileNamesIn(folder.path()), before);
    }
    // Catches a writer that takes a folder target as the place to put the file in, as the mv
    // command does.
    EXPECT_TRUE(fileNamesIn(folder.file("existing-folder")).empty());
}

/// The PID of a process that has ended and been reaped.
pid_t deadProcess() {
    // The child leaves through _exit so that it does not run the exit handlers or flush the
    // buffers it inherited from the test program. Waiting for it matters too: until it is reaped,
    // an ended process keeps its PID and still looks alive to a signal 0 check.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A killed writer leaves its temporary behind; the next write into the folder
// removes those whose writer is gone and nothing else.
TEST(AtomicFile, NextWriteRemovesTemporariesOfWritersThatAreGone) {
    TempDir folder;
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
        bool locked = false;  // by a live writer whose PID means nothing here (another PID namespace)
    };
    // A removable name is a dot, a target name, ".tmp-", a PID, a number and eight hex digits.
    // Some kept files break one part of that: no leading dot, seven digits, an x for the number,
    // an extra ending, no target name. Others have the right shape but a writer that still runs or
    // holds a lock.
    const Case cases[] = {
        {".photo.jpg.tmp-" + dead + "-0-0badcafe", true},
        {".photo.jpg.tmp-" + dead + "-5-0badcafe", false, true},
        {".other.png.tmp-" + dead + "-17-12345678", true},  // another target's, same folder
        {".photo.jpg.tmp-" + alive + "-3-0badcafe", false},
        {".photo.jpg.tmp-1-0-0badcafe", false},            // init, always there
        {"photo.jpg.tmp-" + dead + "-0-0badcafe", false},  // not hidden: not ours
        {".photo.jpg.tmp-" + dead + "-0-0badcaf", false},
        {".photo.jpg.tmp-" + dead + "-x-0badcafe", false},
        {".photo.jpg.tmp-" + dead + "-0-0badcafe.jpg", false},
        {".tmp-" + dead + "-0-0badcafe", false},
        {"holiday.jpg", false},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        writeFile(folder.file(c.name), std::string("partial"));
        if (!c.locked) continue;
        held.push_back(::open(folder.file(c.name).c_str(), O_RDONLY | O_CLOEXEC));
        // A flock belongs to the open file, not to the process, so it also blocks a second open
        // made by this same process. The descriptors stay open until the checks are done, since
        // closing one would release its lock.
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }

    ASSERT_TRUE(writeFileAtomically(folder.file("photo.jpg"), bytesOf("whole")).ok());
    EXPECT_EQ(readFile(folder.file("photo.jpg")), "whole");
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(folder.file(c.name)), !c.removed) << c.name;
    for (const int fd : held) ::close(fd);
}

TEST(AtomicFile, NamesUpToTheLongestAllowedAreWritten) {
    TempDir folder;
    // File names may have up to 255 bytes. A temporary of the shape used above adds a dot and at
    // least 17 characters, so at 244 it would already need 262. From there on it cannot carry the
    // whole target name, while at 200 it still fits.
    for (const size_t length : {200, 244, 245, 249, 250, 255}) {
        const std::string name = std::string(length - 4, 'n') + ".jpg";
        ASSERT_TRUE(writeFileAtomically(folder.file(name), bytesOf("whole")).ok()) << length;
        EXPECT_EQ(readFile(folder.file(name)), "whole") << length;
    }
    EXPECT_EQ(fileNamesIn(folder.path().string()).size(), 6u) << "no temporary left";
    const auto tooLong = writeFileAtomically(folder.file(std::string(256, 'n')), bytesOf("whole"));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_NE(tooLong.error().find("too long"), std::string::npos) << tooLong.error();
}

TEST(ReadWholeFile, ReadsBinaryContentExactly) {
    TempDir folder;
    std::string content;
    // 7 is odd, so the low byte of i * 7 runs through all 256 values before it repeats. Zero bytes
    // and line ends are therefore included, which a text-minded read would stop at or change.
    for (int i = 0; i < 300'000; ++i) content.push_back(char(i * 7));
    writeFile(folder.file("blob"), content);
    const auto read = readWholeFile(folder.file("blob"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), content);
}

TEST(ReadWholeFile, ErrorsNameTheFile) {
    TempDir folder;
    writeFile(folder.file("big"), std::string(1000, 'b'));
    struct Case {
        std::string path;
        size_t maxBytes;
        std::string why;
    };
    // The folder needs a check of its own, because on Linux opening one for reading succeeds and
    // only the read fails. The last case has 1000 bytes against a limit of 999.
    const Case cases[] = {
        {folder.file("missing"), 1000, "No such file"},
        {folder.path().string(), 1000, "folder"},
        {folder.file("big"), 999, "larger than 999"},
    };
    for (const Case& c : cases) {
        const auto read = readWholeFile(c.path, c.maxBytes);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_NE(read.error().find(c.path), std::string::npos) << read.error();
        EXPECT_NE(read.error().find(c.why), std::string::npos) << read.error();
    }
    // The limit is inclusive: a file of exactly maxBytes is accepted.
    EXPECT_TRUE(readWholeFile(folder.file("big"), 1000).ok());
}

TEST(ReadWholeFile, ReadsFilesThatReportNoSize) {
    // Files under /proc report a size of 0 though they have content, so the reader has to go on to
    // the end of the file and not trust the reported size.
    const auto read = readWholeFile("/proc/self/status");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_NE(read.value().find("Name:"), std::string::npos);
}

}  // namespace
}  // namespace brimlux::imaging
