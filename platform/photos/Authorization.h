// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace brimlux::photos {

enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

struct AuthorizationOptions {
    /// The application's settings file (INI) where the user's answer is kept.
    std::string settingsPath;
    /// The library folder; a folder that exists but cannot be read means restricted.
    std::string libraryFolder;
    /// Whether this user can read a folder; replaceable because tests may run as root.
    std::function<bool(const std::string& folder)> folderReadable;
};

/// Asks the user (through the application's dialog) and answers once granted;
/// the callback receives true for allow, false for don't allow.
using AuthorizationPrompt = std::function<void(std::function<void(bool granted)> answer)>;

/// The user's permission to read the photo library. Reads the settings at every
/// check, so a change made on the Settings page is seen at the next one.
class PhotoAuthorization {
public:
    explicit PhotoAuthorization(AuthorizationOptions options, AuthorizationPrompt prompt = {});

    AuthorizationStatus status() const;
    /// When not determined, asks through the prompt (on the main queue) and keeps
    /// the answer; then calls `handler` with the status on the main queue.
    void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    /// What the Settings page writes.
    void setStoredStatus(AuthorizationStatus status);

private:
    AuthorizationStatus storedStatus() const;
    AuthorizationOptions options_;
    AuthorizationPrompt prompt_;
};

}  // namespace brimlux::photos
