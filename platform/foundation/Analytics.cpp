// SPDX-License-Identifier: MIT
#include "platform/foundation/Analytics.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/foundation/AnalyticsLog.h"

namespace brimlux::foundation {
namespace {

// The values used until the settings file says otherwise; defined here only.
constexpr const char* kApplicationIdentifierKey = "Analytics/ApplicationIdentifier";
constexpr const char* kApiKeyKey = "Analytics/ApiKey";
constexpr const char* kDefaultApplicationIdentifier = "48120736591204857316";
constexpr const char* kDefaultApiKey = "BX5C7J3GQ3GT3TZ3IOUM";

// Returns the stored text only if all of it, once trimmed, matches the form. The anchored pattern
// rejects partial matches: 21 digits fail "[0-9]{20}" although 20 of them would fit. A missing key
// reads as an empty string, which fails both forms used here and so gives the fallback.
QString settingOrDefault(const UserDefaults& defaults, const char* key, const char* fallback, const char* form) {
    const QString stored = defaults.stringForKey(QString::fromLatin1(key)).trimmed();
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(form)));
    return pattern.match(stored).hasMatch() ? stored : QString::fromLatin1(fallback);
}

// Padding keeps every id 16 characters long, since number() drops leading zeros: 0xff becomes
// "00000000000000ff".
QString newSessionId() { return QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0'); }

}  // namespace

QString analyticsKeyHash(const QString& secret) {
    // SHA-256 gives 64 hex digits, of which the first 12 (48 bits) are kept. Equal keys give equal
    // hashes, so log lines can be matched by key without holding it.
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

QString analyticsApplicationIdentifier(const UserDefaults& defaults) {
    return settingOrDefault(defaults, kApplicationIdentifierKey, kDefaultApplicationIdentifier, "[0-9]{20}");
}

QString analyticsApiKey(const UserDefaults& defaults) {
    return settingOrDefault(defaults, kApiKeyKey, kDefaultApiKey, "[A-Z0-9]{20}");
}

// --- UsageReporter

UsageReporter::UsageReporter(QString applicationIdentifier, QString logFilePath)
    : applicationIdentifier_(std::move(applicationIdentifier)), logFilePath_(std::move(logFilePath)) {
    // Both members are initialised by now, which record() needs. Creating a reporter therefore
    // already writes to the log.
    record(QStringLiteral("created"));
}

void UsageReporter::setUp() {
    // The flag does not depend on the log: it stays true even if the record below cannot be
    // written. A second call adds a second record.
    setUp_ = true;
    record(QStringLiteral("setUp"));
}

bool UsageReporter::isSetUp() const { return setUp_; }

void UsageReporter::record(const QString& what) const {
    // The shared path is looked up for each record, so a path changed between construction and
    // setUp() sends the two records to different files.
    const QString path = logFilePath_.isEmpty() ? EventReporter::shared().logFilePath() : logFilePath_;
    appendAnalyticsRecord(path, QJsonObject{{QStringLiteral("time"), analyticsTimestamp()},
                                            {QStringLiteral("reporter"), QStringLiteral("usage")},
                                            {QStringLiteral("record"), what},
                                            {QStringLiteral("application"), applicationIdentifier_}});
}

// --- EventReporter

EventReporter& EventReporter::shared() {
    // Built on the first call, which also fixes the default path; later changes to the environment
    // do not move this log.
    static EventReporter reporter(defaultAnalyticsLogPath());
    return reporter;
}

EventReporter::EventReporter(QString logFilePath) : logFilePath_(std::move(logFilePath)) {}

void EventReporter::startSession(const QString& apiKey, AnalyticsSessionConfiguration configuration) {
    // Held until the record is written. logEvent() needs the same mutex to read the new session
    // id, so no event of this session can reach the log ahead of its "sessionStarted" line.
    std::lock_guard lock(mutex_);
    started_ = true;
    sessionId_ = newSessionId();
    appendAnalyticsRecord(logFilePath_, QJsonObject{{QStringLiteral("time"), analyticsTimestamp()},
                                                    {QStringLiteral("reporter"), QStringLiteral("events")},
                                                    {QStringLiteral("record"), QStringLiteral("sessionStarted")},
                                                    {QStringLiteral("session"), sessionId_},
                                                    {QStringLiteral("keyHash"), analyticsKeyHash(apiKey)},
                                                    {QStringLiteral("crashReporting"), configuration.crashReportingEnabled},
                                                    {QStringLiteral("logLevel"), configuration.logLevel}});
}

bool EventReporter::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool EventReporter::logEvent(const QString& name, const std::map<QString, QString>& parameters, bool timed) {
    QString path, session;
    {
        std::lock_guard lock(mutex_);
        if (!started_) return false;
        // Path and session are copied together so that they belong to the same moment, and the
        // file is written without holding the mutex. An event caught by a restart may thus follow
        // the new "sessionStarted" line with the old session id.
        path = logFilePath_;
        session = sessionId_;
    }
    // Taken once, so "time" and "startTime" of a timed event are identical.
    const QString now = analyticsTimestamp();
    QJsonObject values;
    for (const auto& [key, value] : parameters) values.insert(key, value);
    QJsonObject record{{QStringLiteral("time"), now},
                       {QStringLiteral("event"), name},
                       {QStringLiteral("parameters"), values},
                       {QStringLiteral("timed"), timed},
                       {QStringLiteral("session"), session}};
    // Nothing ends a timed event yet; its start is kept so a duration can be
    // worked out from a later record.
    if (timed) record.insert(QStringLiteral("startTime"), now);
    return appendAnalyticsRecord(path, record);
}

QString EventReporter::logFilePath() const {
    std::lock_guard lock(mutex_);
    return logFilePath_;
}

void EventReporter::setLogFilePathForTesting(const QString& path) {
    std::lock_guard lock(mutex_);
    // Applies from the next record on; the running session and its id carry over.
    logFilePath_ = path;
}

}  // namespace brimlux::foundation
