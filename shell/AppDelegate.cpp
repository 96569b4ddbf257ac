// SPDX-License-Identifier: MIT
#include "shell/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "browser/PhotoPickerViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/FolderScanner.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "shell/DeveloperMenu.h"
#include "shell/LibrarySetup.h"
#include "shell/MainWindow.h"
#include "shell/Scenes.h"

namespace brimlux {

namespace {

/// The argument made absolute against the current folder, byte for byte.
std::string absoluteBytes(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    // Joined as bytes, so a name that is not UTF-8 survives. In /home/p, "a.jpg" becomes
    // "/home/p/a.jpg"; in the root folder the extra slash is left out, giving "/a.jpg". Parts such
    // as ".." stay as they are.
    const std::string here = QFile::encodeName(QDir::currentPath()).toStdString();
    return here == "/" ? here + path : here + "/" + path;
}

/// For messages: the bytes shown as text, with what is not UTF-8 marked.
QString shown(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

// One pass over the arguments, from index 1 because index 0 is the program's name. The first
// mistake ends it with nullopt, dropping what was read so far. A repeated folder option replaces
// the earlier value, while a second photo is an error. `error` may be null.
std::optional<LaunchOptions> parseLaunchArguments(const std::vector<std::string>& arguments, QString* error) {
    LaunchOptions options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as the option's value and moves the loop's own index past it.
        // With "--library /a x.jpg", i goes from 1 to 2 here, and the loop then continues at
        // x.jpg. The value is taken even when it starts with a dash.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                if (error) *error = QStringLiteral("%1 needs a folder").arg(QLatin1String(name));
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == "--library") {
            auto folder = value("--library");
            if (!folder) return std::nullopt;
            // An empty name would mean the current folder, which nobody asks for this way.
            if (folder->empty()) {
                if (error) *error = QStringLiteral("--library needs a folder, not an empty name");
                return std::nullopt;
            }
            struct stat st {};
            // stat() gets the original bytes and follows links, so a link to a folder is accepted.
            if (::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                if (error) *error = QStringLiteral("--library: no folder at '%1'").arg(shown(*folder));
                return std::nullopt;
            }
            // A folder that exists can still be refused by the library's own check, whose reason
            // is passed on.
            if (Status place = photos::checkLibraryFolder(*folder); !place) {
                if (error) *error = QStringLiteral("--library: %1").arg(shown(place.error()));
                return std::nullopt;
            }
            options.libraryFolder = absoluteBytes(*folder);
        } else if (argument == "--demo-slow-library") {
            options.demoSlowLibrary = true;
        } else if (argument == "--developer") {
            options.developer = true;
        } else if (argument == "--benchmark") {
            options.benchmark = true;
        } else if (argument == "--benchmark-editor") {
            options.benchmarkEditor = true;
        } else if (argument == "--screenshots") {
            auto folder = value("--screenshots");
            if (!folder) return std::nullopt;
            // Kept as text, unlike the other two paths, and not checked for existence here.
            options.screenshotFolder = QDir(shown(*folder)).absolutePath();
        } else if (!argument.empty() && argument.front() == '-') {
            // Qt's own options (-platform, -style, ...) were taken out by QApplication.
            if (error) *error = QStringLiteral("unknown option '%1'").arg(shown(argument));
            // A photo whose name starts with a dash can still be given as "./-a.jpg".
            return std::nullopt;
        } else if (!options.photoPath.empty()) {
            if (error)
                *error =
                    QStringLiteral("one photo at a time: '%1' comes after '%2'").arg(shown(argument), shown(options.photoPath));
            return std::nullopt;
        } else {
            // Whether it is a readable photo is told on screen, as any viewer does.
            options.photoPath = absoluteBytes(argument);
        }
    }
    return options;
}

// Turns the text back into file name bytes so that both entry points share one parser and its
// rules.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QString* error) {
    std::vector<std::string> bytes;
    for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument).toStdString());
    return parseLaunchArguments(bytes, error);
}

// The loader is made first because the scenes are handed it, and the library is configured before
// any scene is registered.
AppDelegate::AppDelegate(LaunchOptions options) : options_(std::move(options)) {
    // The cube preload begins here, before any screen exists; nothing waits for it.
    lutManager = std::make_shared<engine::LutManager>();
    if (options_.libraryFolder.empty())
        photos::SharedPhotoLibrary::configure(libraryConfiguration(defaultLibraryFolder(), options_.demoSlowLibrary));
    else
        photos::SharedPhotoLibrary::configure(libraryConfiguration(options_.libraryFolder, options_.demoSlowLibrary));
    registerScenes(lutManager);
}

// The window goes first, while the library its screens use is still configured. Left to the
// member's own destructor, it would go only after this body, and so after the reset.
AppDelegate::~AppDelegate() {
    window_.reset();
    photos::SharedPhotoLibrary::reset();
}

// Null when there is no delegate or it is of another type.
AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(ui::applicationDelegate()); }

bool AppDelegate::didFinishLaunching(const QStringList&) {
    // The usage reporter is set up first, then the shared event reporter, whose session is started
    // before the first event is logged.
    usageReporter_ = std::make_unique<foundation::UsageReporter>(foundation::analyticsApplicationIdentifier());
    usageReporter_->setUp();
    foundation::AnalyticsSessionConfiguration configuration;
    configuration.crashReportingEnabled = true;
    configuration.logLevel = 1;
    auto& events = foundation::EventReporter::shared();
    events.startSession(foundation::analyticsApiKey(), configuration);
    events.logEvent(QStringLiteral("Brimlux.session"), {}, true);
    // The window shows once launching is done; the photo opens over it then.
    if (!options_.photoPath.empty()) dispatch::mainQueue().async([this] { openLaunchPhoto(); });
    return true;
}

void AppDelegate::openLaunchPhoto() {
    // Called for its effect: it fills window_, which the next line dereferences.
    window();  // made if nobody asked for it yet
    if (auto* browser = qobject_cast<PhotoPickerViewController*>(window_->rootViewController()))
        browser->openPhotoFile(options_.photoPath);
}

// Built on the first call and kept, so constructing the delegate makes no widgets. window_ is
// mutable for this reason. The caller gets a plain pointer; the delegate remains the owner.
QWidget* AppDelegate::window() const {
    if (!window_) {
        window_ = std::make_unique<MainWindow>(options_.screenshotFolder, options_.benchmark, options_.benchmarkEditor);
        if (options_.developer) installDeveloperMenu(*window_);
    }
    return window_.get();
}

}  // namespace brimlux
