// SPDX-License-Identifier: MIT
#include "AppDelegate.h"

#include <QDir>
#include <QFileInfo>

#include "DeveloperMenu.h"
#include "LibrarySetup.h"
#include "MainWindow.h"
#include "Scenes.h"
#include "browser/PhotoPickerViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/SharedPhotoLibrary.h"

namespace brimlux {

std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QString* error) {
    LaunchOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        auto value = [&](const char* name) -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                if (error) *error = QStringLiteral("%1 needs a folder").arg(QLatin1String(name));
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--library")) {
            auto folder = value("--library");
            if (!folder) return std::nullopt;
            if (!QDir(*folder).exists()) {
                if (error) *error = QStringLiteral("--library: no folder at '%1'").arg(*folder);
                return std::nullopt;
            }
            options.libraryFolder = QDir(*folder).absolutePath();
        } else if (argument == QLatin1String("--demo-slow-library")) {
            options.demoSlowLibrary = true;
        } else if (argument == QLatin1String("--developer")) {
            options.developer = true;
        } else if (argument == QLatin1String("--benchmark")) {
            options.benchmark = true;
        } else if (argument == QLatin1String("--benchmark-editor")) {
            options.benchmarkEditor = true;
        } else if (argument == QLatin1String("--screenshots")) {
            auto folder = value("--screenshots");
            if (!folder) return std::nullopt;
            options.screenshotFolder = QDir(*folder).absolutePath();
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // Qt's own options (-platform, -style, ...) were taken out by QApplication.
            if (error) *error = QStringLiteral("unknown option '%1'").arg(argument);
            return std::nullopt;
        } else if (!options.photoPath.isEmpty()) {
            if (error) *error = QStringLiteral("one photo at a time: '%1' comes after '%2'").arg(argument, options.photoPath);
            return std::nullopt;
        } else {
            // Whether it is a readable photo is told on screen, as any viewer does.
            options.photoPath = QFileInfo(argument).absoluteFilePath();
        }
    }
    return options;
}

AppDelegate::AppDelegate(LaunchOptions options) : options_(std::move(options)) {
    // The cube preload begins here, before any screen exists; nothing waits for it.
    lutManager = std::make_shared<engine::LutManager>();
    const QString folder = options_.libraryFolder.isEmpty() ? defaultLibraryFolder() : options_.libraryFolder;
    photos::SharedPhotoLibrary::configure(libraryConfiguration(folder, options_.demoSlowLibrary));
    registerScenes(lutManager);
}

AppDelegate::~AppDelegate() {
    window_.reset();
    photos::SharedPhotoLibrary::reset();
}

AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(ui::applicationDelegate()); }

bool AppDelegate::didFinishLaunching(const QStringList&) {
    usageReporter_ = std::make_unique<foundation::UsageReporter>(foundation::analyticsApplicationIdentifier());
    usageReporter_->setUp();
    foundation::AnalyticsSessionConfiguration configuration;
    configuration.crashReportingEnabled = true;
    configuration.logLevel = 1;
    auto& events = foundation::EventReporter::shared();
    events.startSession(foundation::analyticsApiKey(), configuration);
    events.logEvent(QStringLiteral("Brimlux.session"), {}, true);
    // The window shows once launching is done; the photo opens over it then.
    if (!options_.photoPath.isEmpty()) dispatch::mainQueue().async([this] { openLaunchPhoto(); });
    return true;
}

void AppDelegate::openLaunchPhoto() {
    window();  // made if nobody asked for it yet
    if (auto* browser = qobject_cast<PhotoPickerViewController*>(window_->rootViewController()))
        browser->openPhotoFile(options_.photoPath);
}

QWidget* AppDelegate::window() const {
    if (!window_) {
        window_ = std::make_unique<MainWindow>(options_.screenshotFolder, options_.benchmark, options_.benchmarkEditor);
        if (options_.developer) installDeveloperMenu(*window_);
    }
    return window_.get();
}

}  // namespace brimlux
