// SPDX-License-Identifier: MIT
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

namespace brimlux::foundation {
namespace {

// Exercises UserDefaults against real INI files in temporary folders, with fileIn turning a file
// name into the path an instance is built on. The tests of persistence and concurrency write
// through some instances and read through a newly built one; others open the file with plain
// QSettings to show that outside readers and writers agree with it. The last two tests change
// process-wide state, the umask and two environment variables, keep the old values first and put
// them back at the end.
QString fileIn(const test::TempDir& dir, const char* name) { return QString::fromStdString(dir.file(name)); }

TEST(UserDefaults, ValuesSurviveANewInstanceOnTheSameFile) {
    test::TempDir dir;
    const QString path = fileIn(dir, "nested/folder/brimlux.conf");  // the folders do not exist yet
    struct IntCase {
        const char* key;
        int value;
    };
    struct StringCase {
        const char* key;
        QString value;
    };
    // Covers the sign, zero and 2147483647, the largest 32-bit int. A slash in a key, as in
    // Group/Big, puts the value in an INI section, so grouped keys are covered too.
    const IntCase ints[] = {{"ExportCount", 3}, {"Negative", -41}, {"Zero", 0}, {"Group/Big", 2147483647}};
    // The Awkward value mixes characters that have a meaning in INI files, such as = ; [ # and
    // quotes, with non-ASCII letters, so it comes back whole only if both escaping and text
    // encoding work.
    const StringCase strings[] = {{"Plain", QStringLiteral("hello")},
                                  {"Analytics/ApiKey", QStringLiteral("ABCDEFGHIJ0123456789")},
                                  {"Awkward", QStringLiteral("a=b; [c] \"d\" #e, ü…")},
                                  {"Empty", QString()}};
    {
        // The writer is destroyed at the end of this block, before the reader is built, so nothing
        // below is answered by the object that stored it.
        UserDefaults writer(path);
        EXPECT_EQ(writer.path(), path);
        for (const IntCase& c : ints) writer.setInteger(c.value, QString::fromLatin1(c.key));
        for (const StringCase& c : strings) writer.setString(c.value, QString::fromLatin1(c.key));
        writer.setBool(true, QStringLiteral("Flags/On"));
        writer.setBool(false, QStringLiteral("Flags/Off"));
    }
    UserDefaults reader(path);
    for (const IntCase& c : ints) EXPECT_EQ(reader.integerForKey(QString::fromLatin1(c.key)), c.value) << c.key;
    for (const StringCase& c : strings) EXPECT_EQ(reader.stringForKey(QString::fromLatin1(c.key)), c.value) << c.key;
    EXPECT_TRUE(reader.boolForKey(QStringLiteral("Flags/On")));
    EXPECT_FALSE(reader.boolForKey(QStringLiteral("Flags/Off")));
    EXPECT_TRUE(reader.synchronize());

    // The file is plain INI that other readers of the settings understand.
    QSettings raw(path, QSettings::IniFormat);
    // INI files hold values as text, so the number has to be converted when read without
    // UserDefaults.
    EXPECT_EQ(raw.value(QStringLiteral("ExportCount")).toInt(), 3);
    EXPECT_EQ(raw.value(QStringLiteral("Analytics/ApiKey")).toString(), QStringLiteral("ABCDEFGHIJ0123456789"));
}

TEST(UserDefaults, AbsentAndRemovedKeysGiveEmptyValues) {
    test::TempDir dir;
    UserDefaults defaults(fileIn(dir, "brimlux.conf"));
    defaults.setInteger(7, QStringLiteral("ExportCount"));
    // This text cannot be converted to a number; the check after the loop expects 0 for it, the
    // same answer as for an absent key.
    defaults.setString(QStringLiteral("twelve"), QStringLiteral("NotANumber"));
    defaults.removeObjectForKey(QStringLiteral("ExportCount"));
    // A removed key and one that was never set must look the same through all four getters.
    for (const char* key : {"ExportCount", "NeverSet"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(defaults.integerForKey(k), 0);
        EXPECT_EQ(defaults.stringForKey(k), QString());
        EXPECT_FALSE(defaults.boolForKey(k));
        EXPECT_FALSE(defaults.objectForKey(k).isValid());
    }
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("NotANumber")), 0);
    // Asks a second instance on the same path, so a removal known only to the first object would
    // fail here.
    EXPECT_EQ(UserDefaults(defaults.path()).integerForKey(QStringLiteral("ExportCount")), 0);
}

TEST(UserDefaults, TwoInstancesAndAnotherWriterOfTheFileAgree) {
    test::TempDir dir;
    const QString path = fileIn(dir, "brimlux.conf");
    // Both instances exist before the first write, so each has to pick up changes made after it
    // was built, and the write by b must not discard the one by a.
    UserDefaults a(path), b(path);
    a.setInteger(1, QStringLiteral("FromA"));
    b.setInteger(2, QStringLiteral("FromB"));
    EXPECT_EQ(a.integerForKey(QStringLiteral("FromB")), 2);
    EXPECT_EQ(b.integerForKey(QStringLiteral("FromA")), 1);
    {
        // QSettings writes its pending changes when it is destroyed, so the block has to end
        // before a and b are asked.
        QSettings other(path, QSettings::IniFormat);  // as the photo library's authorization writes
        other.setValue(QStringLiteral("photos/authorizationStatus"), 3);
    }
    EXPECT_EQ(a.integerForKey(QStringLiteral("photos/authorizationStatus")), 3);
    // The outside writer must also have kept the keys that were in the file before it.
    EXPECT_EQ(b.integerForKey(QStringLiteral("FromB")), 2);
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    test::TempDir dir;
    UserDefaults shared(fileIn(dir, "brimlux.conf"));
    // Makes 4 x 12 = 48 keys, each written once by one thread. A writer that saved a stale copy of
    // the file would drop keys written by the others.
    constexpr int kThreads = 4, kWrites = 12;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Half the threads go through the shared instance, half through their own.
            UserDefaults own(shared.path());
            // Threads 1 and 3 use their own instance, threads 0 and 2 the shared one, which tests
            // locking inside one object and between objects on one file.
            UserDefaults& defaults = t % 2 ? own : shared;
            for (int i = 0; i < kWrites; ++i) defaults.setInteger(i, QStringLiteral("Thread%1/Key%2").arg(t).arg(i));
        });
    // The lambdas hold references to locals of this test, and a std::thread destroyed while still
    // joinable ends the process, so all are joined before anything is read.
    for (auto& thread : threads) thread.join();
    UserDefaults reader(shared.path());
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reader.integerForKey(QStringLiteral("Thread%1/Key%2").arg(t).arg(i)), i) << t << "/" << i;
}

// Gives only the permission bits, without the file type. A failed stat gives 0, which can never
// equal the expected 0600, so a missing file fails the check.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Whatever made the file and however loose its mode was, a write through
// UserDefaults leaves it readable by its owner alone.
TEST(UserDefaults, TheFileIsPrivateToTheUser) {
    test::TempDir dir;
    const mode_t savedMask = ::umask(022);  // the usual mask, under which new files are world-readable
    struct Case {
        const char* name;
        mode_t existingMode;  // 0: no file yet
        bool remove;          // written by a removal rather than a set
    };
    const Case cases[] = {
        {"new/folder/brimlux.conf", 0, false},
        {"older-version.conf", 0644, false},
        {"everyone.conf", 0666, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileIn(dir, c.name);
        if (c.existingMode) {
            // The temporary QSettings is destroyed at the end of this statement, which writes the
            // file; only then can chmod give it the loose mode.
            QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("Kept"), 5);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.existingMode), 0);
        }
        UserDefaults defaults(path);
        if (c.remove)
            defaults.removeObjectForKey(QStringLiteral("Kept"));
        else
            defaults.setInteger(7, QStringLiteral("ExportCount"));
        EXPECT_EQ(modeOf(path), mode_t(0600));
    }
    ::umask(savedMask);
}

TEST(UserDefaults, StandardPathFollowsTheEnvironment) {
    test::TempDir dir;
    const std::string config = dir.file("config");
    const char* savedSettings = std::getenv("BRIMLUX_SETTINGS");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The pointers from getenv may stop being valid once setenv runs, so the text is copied now;
    // afterwards the pointers serve only to tell whether each variable was set.
    const std::string keepSettings = savedSettings ? savedSettings : "", keepConfig = savedConfig ? savedConfig : "";

    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("BRIMLUX_SETTINGS", dir.file("chosen.ini").c_str(), 1);
    // Both variables are set here, so this shows that BRIMLUX_SETTINGS wins and is used as the
    // complete path.
    EXPECT_EQ(UserDefaults::standardPath(), fileIn(dir, "chosen.ini"));
    ::unsetenv("BRIMLUX_SETTINGS");
    EXPECT_EQ(UserDefaults::standardPath(), QString::fromStdString(config + "/brimlux/brimlux.conf"));

    // A variable that was not set before is removed again, not left behind as an empty one.
    savedSettings ? ::setenv("BRIMLUX_SETTINGS", keepSettings.c_str(), 1) : ::unsetenv("BRIMLUX_SETTINGS");
    savedConfig ? ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace brimlux::foundation
