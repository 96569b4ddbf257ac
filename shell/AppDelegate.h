// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/LutManager.h"
#include "platform/foundation/Analytics.h"
#include "platform/ui/Application.h"

namespace brimlux {

class MainWindow;

/// What the command line asks of a launch.
struct LaunchOptions {
    /// The library folder for this run (the setting or Pictures when empty);
    /// absolute, the path's bytes as given, which need not be UTF-8.
    std::string libraryFolder;
    /// Serve the library as if every photo had to be downloaded first.
    bool demoSlowLibrary = false;
    /// Write a screenshot of every screen to this folder, then quit.
    QString screenshotFolder;
    /// Time the start-up and a scroll through the grid, print the figures, quit.
    bool benchmark = false;
    /// Time the editor on the newest photo, print the figures, quit.
    bool benchmarkEditor = false;
    /// Show the Developer menu (the classic looks and the developer screens).
    bool developer = false;
    /// A photo to open in the editor once the window shows (absolute, as bytes).
    std::string photoPath;
};

/// Reads the command line, each argument as the bytes it was given (a file
/// name need not be UTF-8); on a bad or unknown option, nullopt and `error`
/// says which.
std::optional<LaunchOptions> parseLaunchArguments(const std::vector<std::string>& arguments, QString* error);
/// The same for arguments as Qt decoded them.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QString* error);

/// The application's delegate. It owns the process's one cube loader, whose
/// preload starts when the delegate is made, before any screen exists.
class AppDelegate : public ui::ApplicationDelegate {
public:
    explicit AppDelegate(LaunchOptions options = {});
    ~AppDelegate() override;

    /// The running application's delegate.
    static AppDelegate* shared();

    /// The main window, built from the storyboard's first scene when first asked for.
    QWidget* window() const override;
    /// The shared cube loader; never replaced.
    std::shared_ptr<engine::LutManager> lutManager;

    bool didFinishLaunching(const QStringList& launchOptions) override;
    void willResignActive() override {}
    void didEnterBackground() override {}
    void willEnterForeground() override {}
    void didBecomeActive() override {}
    void willTerminate() override {}

    /// The first analytics reporter (the second is EventReporter::shared()).
    foundation::UsageReporter* usageReporter() const { return usageReporter_.get(); }

private:
    void openLaunchPhoto();

    LaunchOptions options_;
    std::unique_ptr<foundation::UsageReporter> usageReporter_;
    mutable std::unique_ptr<MainWindow> window_;
};

}  // namespace brimlux
