// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/foundation/UserDefaults.h"

namespace brimlux::foundation {

// Usage analytics stay on the machine: both reporters write JSON lines to one
// local log (see AnalyticsLog.h) and nothing goes over the network.

/// The first reporter: created with the application identifier and set up;
/// it receives no events. Its "created" and "setUp" records show that start-up
/// happened.
class UsageReporter {
public:
    /// `logFilePath` empty: the shared event reporter's log.
    explicit UsageReporter(QString applicationIdentifier, QString logFilePath = {});
    void setUp();
    bool isSetUp() const;

private:
    void record(const QString& what) const;

    const QString applicationIdentifier_;
    const QString logFilePath_;
    std::atomic<bool> setUp_{false};
};

struct AnalyticsSessionConfiguration {
    bool crashReportingEnabled = false;
    int logLevel = 0;
};

/// The second reporter: started with an API key, it logs every event as one
/// line {"time", "event", "parameters", "timed", "session"} (timed events add
/// "startTime"). The key is a secret: the log holds only a short hash of it.
/// Safe to call from any thread.
class EventReporter {
public:
    static EventReporter& shared();

    /// A reporter of its own (tests); the shared one logs to the default file.
    explicit EventReporter(QString logFilePath);

    /// Starts (or restarts) a session and records that it started.
    void startSession(const QString& apiKey, AnalyticsSessionConfiguration configuration);
    bool isStarted() const;

    /// False, and nothing is logged, before a session started or when the log
    /// cannot be written.
    bool logEvent(const QString& name, const std::map<QString, QString>& parameters = {}, bool timed = false);

    QString logFilePath() const;
    void setLogFilePathForTesting(const QString& path);

private:
    mutable std::mutex mutex_;  // guards every member below
    QString logFilePath_;
    bool started_ = false;
    QString sessionId_;
};

/// The identifier and key are settings ("Analytics/ApplicationIdentifier",
/// "Analytics/ApiKey") with built-in defaults; a stored value of the right
/// form (20 decimal digits; 20 upper-case letters and digits) replaces them.
QString analyticsApplicationIdentifier(const UserDefaults& defaults = UserDefaults::standard());
QString analyticsApiKey(const UserDefaults& defaults = UserDefaults::standard());

/// The 12 hex digits that stand for a secret in the log.
QString analyticsKeyHash(const QString& secret);

}  // namespace brimlux::foundation
