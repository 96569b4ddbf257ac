// SPDX-License-Identifier: MIT
// A library folder of generated photos, a settings file and data folders of
// their own, and the shared library set up on them.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "platform/foundation/LocalizedString.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/MainQueueExecutor.h"
#include "tests/support/Fixtures.h"

namespace brimlux::test {

/// Points the application's settings, data and caches into `dir`, so a test
/// never reads or writes the user's own. Call it before anything reads them.
inline void isolateUserFolders(const QTemporaryDir& dir) {
    qputenv("BRIMLUX_SETTINGS", (dir.path() + QStringLiteral("/config/brimlux.conf")).toUtf8());
    qputenv("BRIMLUX_DATA_DIR", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
}

/// What every screen test starts with: its own user folders, the main queue
/// on the Qt event loop, the English texts.
inline void prepareScreenTests(const QTemporaryDir& userFolders) {
    isolateUserFolders(userFolders);
    ui::installQtMainQueue();
    foundation::setLocalizationLanguage("en");
}

class BrowserSandbox {
public:
    /// With `download`, photos are served as if each had to be downloaded first.
    explicit BrowserSandbox(photos::AuthorizationStatus status = photos::AuthorizationStatus::notDetermined,
                            std::optional<photos::SimulatedDownload> download = std::nullopt) {
        QDir(dir_.path()).mkpath(QStringLiteral("Pictures"));
        photos::SharedLibraryConfiguration configuration;
        configuration.folder = folder();
        configuration.indexFolder = (dir_.path() + QStringLiteral("/data")).toStdString();
        configuration.settingsPath = (dir_.path() + QStringLiteral("/brimlux.conf")).toStdString();
        configuration.thumbnailFolder = (dir_.path() + QStringLiteral("/thumbnails")).toStdString();
        configuration.quietPeriod = std::chrono::milliseconds(100);
        configuration.simulatedDownload = download;
        photos::SharedPhotoLibrary::configure(configuration);
        if (status != photos::AuthorizationStatus::notDetermined)
            photos::SharedPhotoLibrary::shared().setStoredAuthorization(status);
    }
    ~BrowserSandbox() { photos::SharedPhotoLibrary::reset(); }

    std::string folder() const { return (dir_.path() + QStringLiteral("/Pictures")).toStdString(); }
    std::string path(const std::string& name) const { return folder() + "/" + name; }

    /// A small JPEG of one colour, taken at `captureTime` (seconds since the epoch).
    void addPhoto(const std::string& name, Rgba colour, int64_t captureTime, int width = 64, int height = 48) const {
        imaging::PhotoMetadata metadata;
        metadata.captureTime = captureTime;
        imaging::JpegEncodeOptions options;
        options.metadata = &metadata;
        auto bytes = imaging::encodeJpeg(*solid(width, height, colour), options);
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }

    /// The first half of a photo taken at `captureTime`, as an interrupted copy leaves it.
    void addCutShortPhoto(const std::string& name, int64_t captureTime) const {
        imaging::PhotoMetadata metadata;
        metadata.captureTime = captureTime;
        imaging::JpegEncodeOptions options;
        options.metadata = &metadata;
        auto bytes = imaging::encodeJpeg(*photoLike(320, 240), options);
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size() / 2));
    }

private:
    QTemporaryDir dir_;
};

}  // namespace brimlux::test
