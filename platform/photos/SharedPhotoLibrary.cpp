// SPDX-License-Identifier: MIT
#include "platform/photos/SharedPhotoLibrary.h"

#include <QCryptographicHash>
#include <QString>

#include <filesystem>

#include "platform/dispatch/Dispatch.h"
#include "platform/photos/LibraryWatcher.h"

namespace brimlux::photos {
namespace {

std::unique_ptr<SharedPhotoLibrary>& instance() {
    static std::unique_ptr<SharedPhotoLibrary> shared;
    return shared;
}

}  // namespace

SharedPhotoLibrary& SharedPhotoLibrary::shared() {
    Q_ASSERT_X(instance(), "SharedPhotoLibrary", "configure the library before using it");
    return *instance();
}

void SharedPhotoLibrary::configure(SharedLibraryConfiguration configuration) {
    auto& shared = instance();
    if (!shared) {
        shared.reset(new SharedPhotoLibrary(std::move(configuration)));
        return;
    }
    const bool sameFolder =
        shared->configuration_.folder == configuration.folder && shared->configuration_.indexFolder == configuration.indexFolder;
    shared->configuration_ = std::move(configuration);
    shared->authorization_ = shared->makeAuthorization();
    if (sameFolder) return;
    // Another folder: the photos of the old one go, those of the new one come
    // when it is open; observers see both as one change.
    shared->close();
    if (!shared->observers_.empty()) shared->openInBackground();
}

void SharedPhotoLibrary::reset() { instance().reset(); }

SharedPhotoLibrary::SharedPhotoLibrary(SharedLibraryConfiguration configuration)
    : configuration_(std::move(configuration)),
      authorization_(makeAuthorization()),
      self_(std::make_shared<SharedPhotoLibrary*>(this)) {}

SharedPhotoLibrary::~SharedPhotoLibrary() { close(); }

std::unique_ptr<PhotoAuthorization> SharedPhotoLibrary::makeAuthorization() {
    return std::make_unique<PhotoAuthorization>(AuthorizationOptions{configuration_.settingsPath, configuration_.folder, {}},
                                                [this](auto answer) { prompt_ ? prompt_(std::move(answer)) : answer(false); });
}

void SharedPhotoLibrary::close() {
    ++generation_;  // an open still running for the closed library is dropped when it ends
    // The watcher rescans the library and the manager reads it: both go first.
    watcher_.reset();
    imageManager_.reset();
    library_.reset();
    opening_ = false;
    openError_.clear();
}

AuthorizationStatus SharedPhotoLibrary::authorizationStatus() const { return authorization_->status(); }

void SharedPhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    authorization_->requestAuthorization(std::move(handler));
}

void SharedPhotoLibrary::setAuthorizationPrompt(AuthorizationPrompt prompt) { prompt_ = std::move(prompt); }

void SharedPhotoLibrary::setStoredAuthorization(AuthorizationStatus status) {
    authorization_->setStoredStatus(status);
    if (status == AuthorizationStatus::authorized || (!library_ && !opening_)) return;
    // Access withdrawn: stop reading and watching the folder at once, and let
    // observers drop every photo they show.
    close();
    notify(LibraryChange({}, {}));
}

std::string SharedPhotoLibrary::indexPathFor(const std::string& folder) const {
    // One index per folder, so switching folders back and forth costs no rebuild.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder), QCryptographicHash::Sha1).toHex();
    return configuration_.indexFolder + "/library-" + hash.left(16).toStdString() + ".sqlite";
}

SharedPhotoLibrary::ObserverId SharedPhotoLibrary::registerChangeObserver(PhotoLibrary::Observer observer) {
    const ObserverId id = nextObserver_++;
    observers_.emplace(id, std::make_shared<PhotoLibrary::Observer>(std::move(observer)));
    // The folder is read only once the user has allowed it.
    if (!library_ && !opening_ && authorizationStatus() == AuthorizationStatus::authorized) openInBackground();
    return id;
}

void SharedPhotoLibrary::unregisterChangeObserver(ObserverId id) { observers_.erase(id); }

void SharedPhotoLibrary::openInBackground() {
    opening_ = true;
    LibraryOptions options;
    options.folder = configuration_.folder;
    options.indexPath = indexPathFor(configuration_.folder);
    const uint64_t generation = generation_;
    std::weak_ptr<SharedPhotoLibrary*> weak = self_;
    dispatch::globalQueue().async([options = std::move(options), generation, weak]() mutable {
        std::shared_ptr<PhotoLibrary> library;
        std::string error;
        std::error_code ec;
        // A folder that is gone (an unplugged disk, a moved folder) is not an empty library.
        if (!std::filesystem::is_directory(options.folder, ec)) {
            error = options.folder + ": no such folder";
        } else {
            auto opened = PhotoLibrary::open(std::move(options));
            if (opened)
                library = std::move(opened).value();
            else
                error = opened.error();
        }
        dispatch::mainQueue().async([library, error, generation, weak] {
            if (auto self = weak.lock()) (*self)->opened(library, error, generation);
        });
    });
}

void SharedPhotoLibrary::opened(std::shared_ptr<PhotoLibrary> library, std::string error, uint64_t generation) {
    if (generation != generation_) return;  // the folder changed while this one opened
    opening_ = false;
    openError_ = std::move(error);
    if (!library) {
        qWarning("Photo library %s: %s", configuration_.folder.c_str(), openError_.c_str());
        notify(LibraryChange({}, {}));
        return;
    }
    library_ = std::move(library);
    // Said once per opening: the photos are all there, only the next start reads the folder again.
    if (!library_->indexNote().empty())
        qInfo("Photo library %s: %s", configuration_.folder.c_str(), library_->indexNote().c_str());
    ImageManagerOptions managerOptions;
    if (configuration_.simulatedDownload) managerOptions.source = makeSlowAssetSource(*configuration_.simulatedDownload);
    managerOptions.thumbnailFolder = configuration_.thumbnailFolder;
    imageManager_ = std::make_unique<ImageManager>(*library_, std::move(managerOptions));
    std::weak_ptr<SharedPhotoLibrary*> weak = self_;
    library_->registerObserver([weak, generation](const LibraryChange& change) {
        if (auto self = weak.lock(); self && (*self)->generation_ == generation) (*self)->notify(change);
    });
    watcher_ = std::make_unique<LibraryWatcher>(*library_, configuration_.quietPeriod);
    notify(LibraryChange(library_->fetchAssets(), {}));
}

void SharedPhotoLibrary::notify(const LibraryChange& change) {
    // Copied first: an observer may register or unregister others.
    std::vector<std::shared_ptr<PhotoLibrary::Observer>> observers;
    for (const auto& [id, observer] : observers_) observers.push_back(observer);
    for (const auto& observer : observers) (*observer)(change);
}

FetchResult SharedPhotoLibrary::fetchAssets() const { return library_ ? library_->fetchAssets() : FetchResult{}; }

FetchResult SharedPhotoLibrary::fetchAssets(const std::vector<std::string>& localIdentifiers) const {
    return library_ ? library_->fetchAssets(localIdentifiers) : FetchResult{};
}

ImageRequestId SharedPhotoLibrary::requestImage(const Asset& asset, PixelSize targetSize, ContentMode contentMode,
                                                const ImageRequestOptions& options, ImageResultHandler resultHandler) {
    if (imageManager_) return imageManager_->requestImage(asset, targetSize, contentMode, options, std::move(resultHandler));
    dispatch::mainQueue().async([resultHandler = std::move(resultHandler)] {
        ImageResultInfo info;
        info.error = "the photo library is not open";
        resultHandler(std::nullopt, info);
    });
    return 0;
}

void SharedPhotoLibrary::cancelImageRequest(ImageRequestId id) {
    if (imageManager_ && id != 0) imageManager_->cancelImageRequest(id);
}

}  // namespace brimlux::photos
