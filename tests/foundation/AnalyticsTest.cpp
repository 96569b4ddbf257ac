// SPDX-License-Identifier: MIT
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

#include "platform/foundation/Analytics.h"
#include "tests/support/TempDir.h"

namespace brimlux::foundation {
namespace {

// Checks the event log, a text file with one JSON object per line, by writing to it and reading it
// back. The reporter tests put the log in a temporary folder, let the reporters append to it,
// parse every line with readRecords and, where only events matter, filter the result with
// eventsOnly. A session must be started before an event is accepted, whereas the usage reporter
// adds its records to the same kind of log without one. The last test leaves the log aside and
// checks how stored settings replace the built-in identifier and key.
const QString kApiKey = QStringLiteral("Q1D3I2C1H6I8K9M3B5X7");

// Gives only a path. The log must not exist until something is written, because the first test
// takes a missing file as proof that nothing was logged.
QString logIn(const test::TempDir& dir) { return QString::fromStdString(dir.file("analytics/events.jsonl")); }

// A file that cannot be opened reads as empty, so a missing log shows up as a wrong number of
// records in the calling test, not as an error here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every line of the log as a JSON object; a line that is not one fails the test.
std::vector<QJsonObject> readRecords(const QString& path) {
    std::vector<QJsonObject> records;
    const QByteArray text = readAll(path);
    // Every record ends with a newline, the last one too. Without it the last record may have been
    // cut short, and the next one appended would join its line.
    EXPECT_TRUE(text.isEmpty() || text.endsWith('\n'));
    for (const QByteArray& line : text.split('\n')) {
        // Splitting "a\nb\n" gives "a", "b" and an empty piece after the final newline, which is
        // no record.
        if (line.isEmpty()) continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(document.isObject()) << error.errorString().toStdString() << ": " << line.left(200).toStdString();
        // A line that failed to parse is still added, as an empty object, since EXPECT does not
        // stop the function.
        records.push_back(document.object());
    }
    return records;
}

// Events are told apart by their "event" entry; the records about sessions and the usage reporter
// carry "record" instead. The order is kept, so the tests can match events to their cases by
// index.
std::vector<QJsonObject> eventsOnly(const std::vector<QJsonObject>& records) {
    std::vector<QJsonObject> events;
    for (const QJsonObject& r : records)
        if (r.contains(QStringLiteral("event"))) events.push_back(r);
    return events;
}

// Checks the form only: exactly three digits of milliseconds and a Z for UTC. A month of 99 would
// pass. The pattern is static so that it is compiled once for all the calls.
bool isUtcTimestamp(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    return pattern.match(text).hasMatch();
}

TEST(EventReporter, NothingIsLoggedBeforeTheSessionStarts) {
    test::TempDir dir;
    EventReporter reporter(logIn(dir));
    EXPECT_FALSE(reporter.isStarted());
    EXPECT_FALSE(reporter.logEvent(QStringLiteral("FiltersVC.OpenLibrary")));
    // The third argument marks a timed event, which is refused before the session just like a
    // plain one.
    EXPECT_FALSE(reporter.logEvent(QStringLiteral("Brimlux.session"), {}, true));
    EXPECT_FALSE(QFile::exists(reporter.logFilePath()));
}

TEST(EventReporter, EachEventIsOneLineWithItsParametersAndTimedFlag) {
    test::TempDir dir;
    EventReporter reporter(logIn(dir));
    reporter.startSession(kApiKey, AnalyticsSessionConfiguration{true, 1});
    EXPECT_TRUE(reporter.isStarted());

    struct Case {
        QString name;
        std::map<QString, QString> parameters;
        bool timed;
    };
    // The last case puts quotes, line breaks and a non-ASCII letter into the name and the
    // parameters. Written unescaped, the newline would split the record over two lines and the
    // quote would end its string early.
    const Case cases[] = {
        {QStringLiteral("Brimlux.session"), {}, true},
        {QStringLiteral("FiltersVC.SelectFilter"),
         {{QStringLiteral("Filter"), QStringLiteral("L5")}, {QStringLiteral("Dust"), QStringLiteral("none")}},
         false},
        {QStringLiteral("FiltersVC.OriginalImageSize"), {{QStringLiteral("Size"), QStringLiteral("{4032, 3024}")}}, false},
        {QStringLiteral("Odd \"name\"\n"), {{QStringLiteral("quote\""), QStringLiteral("line\nbreak ü")}}, false},
    };
    for (const Case& c : cases) EXPECT_TRUE(reporter.logEvent(c.name, c.parameters, c.timed));

    const auto records = readRecords(reporter.logFilePath());
    const auto events = eventsOnly(records);
    // The loop below indexes events by case number, so a wrong count has to end the test here.
    ASSERT_EQ(events.size(), std::size(cases));
    ASSERT_EQ(records.size(), events.size() + 1);  // and the record that the session started
    const QString session = events[0].value(QStringLiteral("session")).toString();
    EXPECT_FALSE(session.isEmpty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const QJsonObject& e = events[i];
        EXPECT_EQ(e.value(QStringLiteral("event")).toString(), cases[i].name);
        // A missing or non-boolean flag reads as true through this default, which fails the
        // untimed cases. The isBool check after it catches the same mistake in the timed one.
        EXPECT_EQ(e.value(QStringLiteral("timed")).toBool(true), cases[i].timed);
        EXPECT_TRUE(e.value(QStringLiteral("timed")).isBool());
        EXPECT_TRUE(isUtcTimestamp(e.value(QStringLiteral("time")).toString()));
        EXPECT_EQ(e.value(QStringLiteral("session")).toString(), session);
        // Only a timed event has a start time; for the others the entry must be absent, not merely
        // empty.
        EXPECT_EQ(e.contains(QStringLiteral("startTime")), cases[i].timed);
        if (cases[i].timed) {
            EXPECT_TRUE(isUtcTimestamp(e.value(QStringLiteral("startTime")).toString()));
        }
        const QJsonObject parameters = e.value(QStringLiteral("parameters")).toObject();
        // With equal sizes, finding each expected pair also proves that there are no extra
        // parameters.
        ASSERT_EQ(size_t(parameters.size()), cases[i].parameters.size());
        for (const auto& [key, value] : cases[i].parameters) EXPECT_EQ(parameters.value(key).toString(), value);
    }
}

TEST(EventReporter, TheApiKeyNeverReachesTheLog) {
    test::TempDir dir;
    EventReporter reporter(logIn(dir));
    reporter.startSession(kApiKey, AnalyticsSessionConfiguration{true, 1});
    reporter.logEvent(QStringLiteral("SettingsVC.HashBrimlux.Tapped"));
    // The identifier comes from a settings file inside the temporary folder, so the settings of
    // the person running the test play no part. The usage reporter gets the log's path and writes
    // to the same file as the event reporter.
    UsageReporter usage(analyticsApplicationIdentifier(UserDefaults(QString::fromStdString(dir.file("none.conf")))),
                        reporter.logFilePath());
    usage.setUp();

    const QByteArray text = readAll(reporter.logFilePath());
    EXPECT_FALSE(text.contains(kApiKey.toLatin1()));
    // The byte search is case-sensitive, so a key written in lower case needs a search of its own.
    EXPECT_FALSE(text.contains(kApiKey.toLower().toLatin1()));
    const auto records = readRecords(reporter.logFilePath());
    ASSERT_FALSE(records.empty());
    // The session was started before anything else was logged, so its record has to be the first
    // line.
    const QJsonObject started = records.front();
    EXPECT_EQ(started.value(QStringLiteral("record")).toString(), QStringLiteral("sessionStarted"));
    EXPECT_EQ(started.value(QStringLiteral("keyHash")).toString(), analyticsKeyHash(kApiKey));
    EXPECT_EQ(analyticsKeyHash(kApiKey).size(), 12);
    // The two keys differ only in their last character. Different hashes let the log tell which
    // key was in use without showing it.
    EXPECT_NE(analyticsKeyHash(kApiKey), analyticsKeyHash(QStringLiteral("Q1F8J7J8Q2J6I6E4H4B8")));
    EXPECT_EQ(started.value(QStringLiteral("crashReporting")).toBool(), true);
    EXPECT_EQ(started.value(QStringLiteral("logLevel")).toInt(), 1);
}

TEST(EventReporter, ConcurrentEventsAreWholeLines) {
    test::TempDir dir;
    EventReporter reporter(logIn(dir));
    reporter.startSession(kApiKey, {});
    // 8 threads with 150 events each make 1200 records, and the thread and index pair is different
    // for each.
    constexpr int kThreads = 8, kEvents = 150;
    // Long lines make a torn write show up as a broken line.
    const QString padding(4000, u'x');
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop changes it while the threads start.
    // The rest is captured by reference and stays valid until the threads are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEvents; ++i)
                reporter.logEvent(QStringLiteral("Load"), {{QStringLiteral("Thread"), QString::number(t)},
                                                           {QStringLiteral("Index"), QString::number(i)},
                                                           {QStringLiteral("Padding"), padding}});
        });
    for (auto& thread : threads) thread.join();

    const auto events = eventsOnly(readRecords(reporter.logFilePath()));
    ASSERT_EQ(events.size(), size_t(kThreads * kEvents));
    std::set<std::pair<int, int>> seen;
    for (const QJsonObject& e : events) {
        const QJsonObject p = e.value(QStringLiteral("parameters")).toObject();
        EXPECT_EQ(p.value(QStringLiteral("Padding")).toString(), padding);
        seen.emplace(p.value(QStringLiteral("Thread")).toString().toInt(), p.value(QStringLiteral("Index")).toString().toInt());
    }
    // The count above shows that no record is missing or extra; the set shows that none is
    // repeated. A number that could not be read would become 0 and collide with another pair.
    EXPECT_EQ(seen.size(), size_t(kThreads * kEvents));
}

TEST(UsageReporter, RecordsCreationAndSetUpInTheSharedLog) {
    test::TempDir dir;
    EventReporter& shared = EventReporter::shared();
    // The shared reporter lives as long as the process, so its path is remembered here and put
    // back before the first ASSERT, which could otherwise leave the test with the log still
    // redirected.
    const QString previous = shared.logFilePath();
    shared.setLogFilePathForTesting(logIn(dir));

    const QString identifier = QStringLiteral("12345678901234567890");
    // Without a path of its own the usage reporter writes to the shared log. The constructor
    // already adds the "created" record, so the redirection has to come first.
    UsageReporter usage(identifier);
    EXPECT_FALSE(usage.isSetUp());
    usage.setUp();
    EXPECT_TRUE(usage.isSetUp());
    shared.setLogFilePathForTesting(previous);

    const auto records = readRecords(logIn(dir));
    ASSERT_EQ(records.size(), 2u);
    const char* expected[] = {"created", "setUp"};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].value(QStringLiteral("reporter")).toString(), QStringLiteral("usage"));
        EXPECT_EQ(records[i].value(QStringLiteral("record")).toString(), QString::fromLatin1(expected[i]));
        EXPECT_EQ(records[i].value(QStringLiteral("application")).toString(), identifier);
        EXPECT_TRUE(isUtcTimestamp(records[i].value(QStringLiteral("time")).toString()));
        EXPECT_FALSE(records[i].contains(QStringLiteral("event")));  // not an event: event counts stay exact
    }
}

TEST(AnalyticsSettings, DefaultsHaveTheirFormsAndStoredValuesReplaceThem) {
    test::TempDir dir;
    UserDefaults defaults(QString::fromStdString(dir.file("brimlux.conf")));
    const QRegularExpression identifierForm(QStringLiteral("^[0-9]{20}$"));
    const QRegularExpression keyForm(QStringLiteral("^[A-Z0-9]{20}$"));
    // Nothing has been stored yet, so these are the built-in values that each refused setting must
    // fall back to.
    const QString defaultIdentifier = analyticsApplicationIdentifier(defaults);
    const QString defaultKey = analyticsApiKey(defaults);
    EXPECT_TRUE(identifierForm.match(defaultIdentifier).hasMatch()) << defaultIdentifier.toStdString();
    EXPECT_TRUE(keyForm.match(defaultKey).hasMatch()) << defaultKey.toStdString();

    struct Case {
        const char* name;
        QString identifier, key;  // stored in the settings
        bool replaces;
    };
    // A stored value counts only if it has the full form: exactly 20 digits for the identifier,
    // exactly 20 capitals or digits for the key. The too long values have 21 characters, and the
    // wrong alphabet ones have 20, so that only the letters are at fault.
    const Case cases[] = {
        {"well-formed values", QStringLiteral("00000000001111111111"), QStringLiteral("ZZZZ9999AAAA0000BBBB"), true},
        {"too short", QStringLiteral("123"), QStringLiteral("ABC"), false},
        {"wrong alphabet", QStringLiteral("1234567890123456789a"), QStringLiteral("abcdefghij0123456789"), false},
        {"too long", QStringLiteral("123456789012345678901"), QStringLiteral("ABCDEFGHIJ01234567890"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value comes first and the settings key second. The settings object is shared by all
        // the cases, so the refused ones also show that the fallback is the built-in value and not
        // the one accepted before.
        defaults.setString(c.identifier, QStringLiteral("Analytics/ApplicationIdentifier"));
        defaults.setString(c.key, QStringLiteral("Analytics/ApiKey"));
        EXPECT_EQ(analyticsApplicationIdentifier(defaults), c.replaces ? c.identifier : defaultIdentifier);
        EXPECT_EQ(analyticsApiKey(defaults), c.replaces ? c.key : defaultKey);
    }
}

}  // namespace
}  // namespace brimlux::foundation
