// SPDX-License-Identifier: MIT
// An editor on screen over a sandbox library holding one photo-like JPEG,
// with the real engine and the shipped looks.
#pragma once

#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/FiltersViewController.h"
#include "engine/LutManager.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/ViewController.h"
#include "tests/browser/BrowserSandbox.h"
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

/// What every editor test program starts with: the screen tests' own user
/// folders and main queue, and the cube preload started, as at the application's start.
inline void prepareEditorTests(const QTemporaryDir& userFolders) {
    prepareScreenTests(userFolders);
    sharedLutManager();
}

struct EditorSandboxOptions {
    std::optional<photos::SimulatedDownload> download;
    int photoWidth = 320, photoHeight = 240;
    /// The photo's file as it stands in the library, in place of the generated JPEG.
    std::string photoName = "photo.jpg";
    std::vector<uint8_t> photoFile = {};
};

class EditorSandbox {
public:
    explicit EditorSandbox(EditorSandboxOptions options = {})
        : library_(photos::AuthorizationStatus::authorized, options.download), photoName_(options.photoName) {
        photo = photoLike(options.photoWidth, options.photoHeight, 7);
        std::vector<uint8_t> bytes = std::move(options.photoFile);
        if (bytes.empty()) {
            imaging::PhotoMetadata metadata;
            metadata.captureTime = 1'600'000'000;
            imaging::JpegEncodeOptions encode;
            encode.quality = 98;
            encode.metadata = &metadata;
            bytes = *imaging::encodeJpeg(*photo, encode);
        }
        std::ofstream(photoPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Registering an observer opens the library, with the photo in it.
        observer_ = photos::SharedPhotoLibrary::shared().registerChangeObserver([](const photos::LibraryChange&) {});
    }
    ~EditorSandbox() {
        host.reset();
        photos::SharedPhotoLibrary::shared().unregisterChangeObserver(observer_);
    }

    std::string folder() const { return library_.folder(); }
    std::string photoPath() const { return library_.path(photoName_); }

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
        editor->setPhotoAsset(asset);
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
    BrowserSandbox library_;  // resets the shared library, after the destructor has dropped the editor
    std::string photoName_;
    photos::SharedPhotoLibrary::ObserverId observer_ = 0;
};

}  // namespace brimlux::test
