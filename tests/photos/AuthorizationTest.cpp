// SPDX-License-Identifier: MIT
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

#include "platform/dispatch/RunLoop.h"
#include "platform/photos/Authorization.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

using S = AuthorizationStatus;

// Checks how the permission to read photos is derived from a settings file, the state of the
// library folder and, when nothing is decided yet, a prompt. Each row of the table sets up a fresh
// sandbox, reads the status, requests authorization and then compares the answer received, the
// number of prompts and what a second object reads from the same file. The last two tests cover a
// change made through another object and a folder that does not exist.
struct Case {
    const char* name;
    std::string storedLine;  // written into the settings file before the check
    bool folderReadable;
    std::optional<bool> answer;  // what the prompt answers, if it is asked
    S before, after;
    bool asks;
};

TEST(Authorization, RequestAsksOnlyWhenNotDeterminedAndKeepsTheAnswer) {
    // A stored 3 reads as authorized and 2 as denied. A stored 1 or a word counts as no answer, so
    // the prompt comes up. An unreadable folder outranks even a stored 3 and asks nothing.
    const Case cases[] = {
        {"first run, allowed", "", true, true, S::notDetermined, S::authorized, true},
        {"first run, refused", "", true, false, S::notDetermined, S::denied, true},
        {"already allowed", "authorizationStatus=3", true, std::nullopt, S::authorized, S::authorized, false},
        {"already refused", "authorizationStatus=2", true, std::nullopt, S::denied, S::denied, false},
        {"junk in settings", "authorizationStatus=banana", true, true, S::notDetermined, S::authorized, true},
        {"restricted is not an answer", "authorizationStatus=1", true, false, S::notDetermined, S::denied, true},
        {"unreadable folder", "authorizationStatus=3", false, std::nullopt, S::restricted, S::restricted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LibrarySandbox box;
        const std::string settings = box.scratch("settings.ini");
        // With an empty line no file is written at all, which is the state of a first run.
        if (!c.storedLine.empty()) std::ofstream(settings) << "[photos]\n" << c.storedLine << "\n";
        int asked = 0;
        // The readability check is passed in as a function, so a row can claim an unreadable
        // folder without changing real permissions.
        AuthorizationOptions options{settings, box.folder(), [&](const std::string&) { return c.folderReadable; }};
        PhotoAuthorization authorization(options, [&](std::function<void(bool)> answer) {
            ++asked;
            // The fallback is used only if a row that expects no prompt gets one; the count of
            // prompts then fails the test.
            answer(c.answer.value_or(true));
        });
        EXPECT_EQ(authorization.status(), c.before);

        dispatch::RunLoop loop;
        std::optional<S> received;
        authorization.requestAuthorization([&](S s) { received = s; });
        ASSERT_TRUE(loop.runUntil([&] { return received.has_value(); }));
        EXPECT_EQ(*received, c.after);
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        // A fresh reader of the same settings file sees the same answer.
        EXPECT_EQ(PhotoAuthorization(options).status(), c.after);
    }
}

TEST(Authorization, AChangeFromTheSettingsPageIsSeenAtTheNextCheck) {
    test::LibrarySandbox box;
    AuthorizationOptions options{box.scratch("settings.ini"), box.folder(), {}};
    // Both objects share only the settings file, so the service must read it again at each check
    // instead of keeping its first result.
    PhotoAuthorization service(options), settingsPage(options);
    // Going back to notDetermined must wipe out the earlier refusal, and an answer stored after
    // that must count again.
    for (S s : {S::authorized, S::denied, S::notDetermined, S::authorized}) {
        settingsPage.setStoredStatus(s);
        EXPECT_EQ(service.status(), s);
    }
}

TEST(Authorization, AMissingFolderIsNotRestricted) {
    test::LibrarySandbox box;
    // The check reports the folder as unreadable, but the folder was never made. Absence must win,
    // leaving the status undetermined so that the user can still be asked.
    AuthorizationOptions options{box.scratch("settings.ini"), box.scratch("nowhere"), [](const std::string&) { return false; }};
    EXPECT_EQ(PhotoAuthorization(options).status(), S::notDetermined);
}

}  // namespace
}  // namespace brimlux::photos
