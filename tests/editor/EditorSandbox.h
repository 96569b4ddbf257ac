// SPDX-License-Identifier: MIT
// An editor on screen over a sandbox library holding one photo-like JPEG,
// with the real engine and the shipped looks.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "editor/FiltersViewController.h"
#include "engine/LutManager.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/ViewController.h"
#include "tests/support/Fixtures.h"

namespace brimlux::test {

/// How long a wait for the library or a background render may take on a
/// loaded machine before a test gives up.
constexpr int kEditorWaitMs = 30000;

/// The cube loader every editor of a test program shares, as the application's does.
inline std::shared_ptr<engine::LutManager> sharedLutManager() {
    static auto manager = std::make_shared<engine::LutManager>();
    return manager;
}

struct EditorSandboxOptions {
    std::optional<photos::SimulatedDownload> download;
    int photoWidth = 320, photoHeight = 240;
};

class EditorSandbox {
public:
    explicit EditorSandbox(EditorSandboxOptions options = {}) {
        QDir(dir_.path()).mkpath(QStringLiteral("Pictures"));
        photo = photoLike(options.photoWidth, options.photoHeight, 7);
        imaging::PhotoMetadata metadata;
        metadata.captureTime = 1'600'000'000;
        imaging::JpegEncodeOptions encode;
        encode.quality = 98;
        encode.metadata = &metadata;
        const auto bytes = imaging::encodeJpeg(*photo, encode);
        std::ofstream(photoPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));

        photos::SharedLibraryConfiguration configuration;
        configuration.folder = folder();
        configuration.indexFolder = (dir_.path() + QStringLiteral("/data")).toStdString();
        configuration.settingsPath = (dir_.path() + QStringLiteral("/brimlux.conf")).toStdString();
        configuration.thumbnailFolder = (dir_.path() + QStringLiteral("/thumbnails")).toStdString();
        configuration.quietPeriod = std::chrono::milliseconds(100);
        configuration.simulatedDownload = options.download;
        photos::SharedPhotoLibrary::configure(configuration);
        auto& library = photos::SharedPhotoLibrary::shared();
        library.setStoredAuthorization(photos::AuthorizationStatus::authorized);
        observer_ = library.registerChangeObserver([](const photos::LibraryChange&) {});
    }
    ~EditorSandbox() {
        host.reset();
        photos::SharedPhotoLibrary::shared().unregisterChangeObserver(observer_);
        photos::SharedPhotoLibrary::reset();
    }

    std::string folder() const { return (dir_.path() + QStringLiteral("/Pictures")).toStdString(); }
    std::string photoPath() const { return folder() + "/photo.jpg"; }

    /// Waits for the library to list `count` photos.
    bool waitForPhotos(size_t count) {
        return QTest::qWaitFor([&] { return photos::SharedPhotoLibrary::shared().fetchAssets().size() == count; }, kEditorWaitMs);
    }

    /// The editor presented on a window-sized screen, with the photo as the
    /// browser hands it over (a half-size preview).
    /// `beforeOpening` runs once the photo has been chosen.
    FiltersViewController* openEditor(QSize windowSize = {900, 700}, const std::function<void()>& beforeOpening = {}) {
        if (!waitForPhotos(1)) return nullptr;
        asset = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        if (beforeOpening) beforeOpening();
        host = std::make_unique<ui::ViewController>();
        host->resize(windowSize);
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get())) return nullptr;
        auto* editor = new FiltersViewController(sharedLutManager());
        editor->photoAsset = asset;
        editor->setOriginalImage(imaging::Picture(photoLike(photo->width() / 2, photo->height() / 2, 7)));
        host->present(editor, false);
        if (!QTest::qWaitFor([editor] { return editor->isAppeared(); }, kEditorWaitMs)) return nullptr;
        host->activateWindow();
        return editor;
    }

    imaging::BitmapPtr photo;
    photos::Asset asset;
    std::unique_ptr<ui::ViewController> host;

private:
    QTemporaryDir dir_;
    photos::SharedPhotoLibrary::ObserverId observer_ = 0;
};

}  // namespace brimlux::test
