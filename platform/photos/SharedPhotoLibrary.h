// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/photos/Authorization.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"

namespace brimlux::photos {

class LibraryWatcher;

/// How the application's library is set up.
struct SharedLibraryConfiguration {
    /// The folder whose photos are the library.
    std::string folder;
    /// Where the index of each folder is kept (one file per folder).
    std::string indexFolder;
    /// The settings file that keeps the user's answer about access.
    std::string settingsPath;
    /// The freedesktop thumbnail cache when empty.
    std::string thumbnailFolder;
    /// Serve photos as if each had to be downloaded first (a demonstration of
    /// the download spinner and cancellation); grid previews stay at hand.
    std::optional<SimulatedDownload> simulatedDownload;
    /// How long the folder must be quiet before a change is read.
    std::chrono::milliseconds quietPeriod{800};
};

/// The one photo library of the application: authorization, the open library
/// with its watcher, and the image manager, as the screens ask for them.
/// Opening reads the folder, which can take seconds the first time; it happens
/// in the background and observers hear of the photos when they are ready.
/// Main thread only, except `authorizationStatus`.
class SharedPhotoLibrary {
public:
    static SharedPhotoLibrary& shared();
    /// Sets up (or, for another folder, re-opens) the shared library.
    static void configure(SharedLibraryConfiguration configuration);
    /// Closes the shared library (tests, and the end of the application).
    static void reset();

    AuthorizationStatus authorizationStatus() const;
    /// Asks the user through `prompt` when not yet determined; `handler` runs on the main queue.
    void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    void setAuthorizationPrompt(AuthorizationPrompt prompt);
    /// What the application's Settings page grants or withdraws. Withdrawing
    /// closes the library: observers hear that every photo is gone.
    void setStoredAuthorization(AuthorizationStatus status);

    /// Observers hear (on the main queue) of every change, and of the photos
    /// once a library is opened or re-opened. Registering opens the library.
    using ObserverId = uint64_t;
    ObserverId registerChangeObserver(PhotoLibrary::Observer observer);
    void unregisterChangeObserver(ObserverId id);

    /// All photos, newest first; empty until the library is open.
    FetchResult fetchAssets() const;
    FetchResult fetchAssets(const std::vector<std::string>& localIdentifiers) const;

    /// Requests of the open library; without one the handler gets nothing.
    ImageRequestId requestImage(const Asset& asset, PixelSize targetSize, ContentMode contentMode,
                                const ImageRequestOptions& options, ImageResultHandler resultHandler);
    void cancelImageRequest(ImageRequestId id);

    /// The open library, or nullptr while it opens (or when it could not be opened).
    PhotoLibrary* library() const { return library_.get(); }
    const SharedLibraryConfiguration& configuration() const { return configuration_; }
    /// Why the library could not be opened, when it could not.
    const std::string& openError() const { return openError_; }
    bool isOpening() const { return opening_; }

    ~SharedPhotoLibrary();

private:
    explicit SharedPhotoLibrary(SharedLibraryConfiguration configuration);
    std::unique_ptr<PhotoAuthorization> makeAuthorization();
    /// Stops reading and watching the folder; the observers stay.
    void close();
    void openInBackground();
    void opened(std::shared_ptr<PhotoLibrary> library, std::string error, uint64_t generation);
    void notify(const LibraryChange& change);
    std::string indexPathFor(const std::string& folder) const;

    SharedLibraryConfiguration configuration_;
    std::unique_ptr<PhotoAuthorization> authorization_;
    AuthorizationPrompt prompt_;
    std::shared_ptr<PhotoLibrary> library_;
    std::unique_ptr<ImageManager> imageManager_;
    std::unique_ptr<LibraryWatcher> watcher_;
    std::map<ObserverId, std::shared_ptr<PhotoLibrary::Observer>> observers_;
    ObserverId nextObserver_ = 1;
    /// Bumped by every close, so an open that finishes late is dropped.
    uint64_t generation_ = 0;
    bool opening_ = false;
    std::string openError_;
    /// Lets background opens find out whether this object still exists.
    std::shared_ptr<SharedPhotoLibrary*> self_;
};

}  // namespace brimlux::photos
