// SPDX-License-Identifier: MIT
#include "platform/photos/Authorization.h"

#include <QSettings>
#include <QString>

#include <unistd.h>

#include <sys/stat.h>

#include "platform/dispatch/Dispatch.h"

namespace brimlux::photos {

namespace {

// Decides whether the photo library may be used, by combining the user's stored answer with the
// folder's actual permissions. The answer lives in an INI file that is opened anew for each read
// or write, so no copy is held in memory. A request prompts only while the status is undetermined,
// stores the answer, and reports the status on the main queue.
constexpr const char* kStatusKey = "photos/authorizationStatus";

}  // namespace

PhotoAuthorization::PhotoAuthorization(AuthorizationOptions options, AuthorizationPrompt prompt)
    : options_(std::move(options)), prompt_(std::move(prompt)) {
    // Filled in once here, so status() can call it without a null check. A directory needs both
    // read (to list it) and execute (to reach its files).
    if (!options_.folderReadable)
        options_.folderReadable = [](const std::string& folder) { return ::access(folder.c_str(), R_OK | X_OK) == 0; };
}

AuthorizationStatus PhotoAuthorization::storedStatus() const {
    QSettings settings(QString::fromStdString(options_.settingsPath), QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(kStatusKey).toInt(&ok);
    // Only a real answer counts; anything else in the file means the user was never asked.
    if (!ok || (value != int(AuthorizationStatus::denied) && value != int(AuthorizationStatus::authorized)))
        return AuthorizationStatus::notDetermined;
    return static_cast<AuthorizationStatus>(value);
}

AuthorizationStatus PhotoAuthorization::status() const {
    struct stat st {};
    // Only a folder that exists but cannot be read is restricted; when stat fails, as for a
    // missing folder, the stored answer stands.
    if (::stat(options_.libraryFolder.c_str(), &st) == 0 && !options_.folderReadable(options_.libraryFolder))
        return AuthorizationStatus::restricted;
    return storedStatus();
}

void PhotoAuthorization::setStoredStatus(AuthorizationStatus status) {
    QSettings settings(QString::fromStdString(options_.settingsPath), QSettings::IniFormat);
    if (status == AuthorizationStatus::denied || status == AuthorizationStatus::authorized)
        settings.setValue(kStatusKey, int(status));
    else
        settings.remove(kStatusKey);
    settings.sync();
}

void PhotoAuthorization::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    const AuthorizationStatus now = status();
    // Without a prompt, an undetermined status is reported as it is.
    if (now != AuthorizationStatus::notDetermined || !prompt_) {
        dispatch::mainQueue().async([handler, now] { handler(now); });
        return;
    }
    dispatch::mainQueue().async([this, handler] {
        prompt_([this, handler](bool granted) {
            setStoredStatus(granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
            // Read back rather than taken from `granted`, so an unreadable folder still reports
            // restricted after the user agrees.
            const AuthorizationStatus answered = status();
            dispatch::mainQueue().async([handler, answered] { handler(answered); });
        });
    });
}

}  // namespace brimlux::photos
