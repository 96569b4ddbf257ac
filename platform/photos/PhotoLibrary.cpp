// SPDX-License-Identifier: MIT
#include "platform/photos/PhotoLibrary.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/photos/AssetReader.h"
#include "platform/photos/CreationFolder.h"
#include "platform/photos/CreationMetadata.h"
#include "platform/photos/FolderScanner.h"
#include "platform/photos/IndexDatabase.h"
#include "platform/photos/ReadConnections.h"

namespace brimlux::photos {

namespace {

// Keeps a folder of photos and its index in step, and saves new photos into that folder. Opening
// picks a usable index, on disk or in memory, and scans the folder once before the library is
// handed out. Saving writes files first and then runs the same scan as any rescan, so rows come
// from what is on disk; a scan that changed something is announced to the observers on the main
// queue. writeMutex_ covers the writing connection, namesMutex_ the names promised to unsaved
// photos, and savesMutex_ the count of background saves that the destructor waits for.
void removeIndexFiles(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

}  // namespace

AssetCreationRequest& ChangeRequest::creationRequestForAsset(const imaging::Picture& picture,
                                                             const imaging::PhotoMetadata* sourceMetadata) {
    auto creation = std::make_unique<Creation>();
    creation->picture = picture;
    // Copied, because the save may run on another thread after the caller's metadata is gone.
    if (sourceMetadata) creation->metadata = *sourceMetadata;
    creation->relativePath = library_.reserveCreationName();
    // The identifier is computed from the reserved path, so the caller has it before any file is
    // written.
    creation->request.placeholderLocalIdentifier = localIdentifierForPath(creation->relativePath);
    creations_.push_back(std::move(creation));
    // Each creation is a separate heap object, so this reference stays valid when later requests
    // make the vector grow.
    return creations_.back()->request;
}

// Keeps the bytes as they are given; encodedCreation checks them only when the save runs, so a
// wrong format is reported by the save and not here.
AssetCreationRequest& ChangeRequest::creationRequestForAsset(std::vector<uint8_t> jpeg) {
    auto creation = std::make_unique<Creation>();
    creation->jpeg = std::move(jpeg);
    creation->relativePath = library_.reserveCreationName();
    creation->request.placeholderLocalIdentifier = localIdentifierForPath(creation->relativePath);
    creations_.push_back(std::move(creation));
    return creations_.back()->request;
}

// Falls back to memory when the file cannot be used, and fails outright for a newer schema or when
// even the memory index cannot be made. rebuilt tells that the index starts out empty.
Result<PhotoLibrary::OpenedIndex> PhotoLibrary::openIndex(const std::string& path) {
    using R = Result<OpenedIndex>;
    if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows up as the open's error
        std::filesystem::create_directories(parent, ignored);
    }
    OpenedIndex opened;
    struct stat st {};
    // Through a link the index (and its journal beside the link's target)
    // would be written wherever the link points, /dev/null included.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return inMemory(path + ": is a symbolic link, and the library index is never opened through one");
    // A FIFO or device there is someone else's: never read as an index, nor
    // removed as a damaged one.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return inMemory(path + ": cannot write the library index there (not a regular file)");
    // No file yet means that open creates an empty one. This has to be asked before the open,
    // after which the file exists.
    if (::stat(path.c_str(), &st) != 0) opened.rebuilt = true;
    IndexDatabase::Failure failure = IndexDatabase::Failure::none;
    Result<std::unique_ptr<IndexDatabase>> index = IndexDatabase::open(path, &failure);
    // A newer program's index is not ours to throw away, nor is one we merely may not write.
    if (!index && failure == IndexDatabase::Failure::newerSchema) return R::failure(index.error());
    if (!index && failure == IndexDatabase::Failure::damaged) {
        // The side files go too: a log left from the old database must not be applied to the new
        // one.
        removeIndexFiles(path);
        index = IndexDatabase::open(path, &failure);
        opened.rebuilt = true;
    }
    // Reached for a file that cannot be written and for a second failure after the removal. A
    // directory at the path ends here as well, since its open fails.
    if (!index) return inMemory(index.error());
    opened.index = std::move(index).value();
    // Set only for an index on disk. A memory index cannot be reached from a second connection, so
    // its fetches have to share the writing one.
    opened.readersPath = path;
    return opened;
}

Result<PhotoLibrary::OpenedIndex> PhotoLibrary::inMemory(const std::string& why) {
    Result<std::unique_ptr<IndexDatabase>> index = IndexDatabase::openInMemory();
    if (!index) return Result<OpenedIndex>::failure(why + "; " + index.error());
    OpenedIndex opened;
    opened.index = std::move(index).value();
    opened.rebuilt = true;
    // This note also tells open that the index is already in memory and that there is nothing left
    // to fall back to.
    opened.note = why + "; the index is kept in memory for this session";
    return opened;
}

Result<std::unique_ptr<PhotoLibrary>> PhotoLibrary::open(LibraryOptions options) {
    using R = Result<std::unique_ptr<PhotoLibrary>>;
    // The folder is checked before openIndex, which may create directories and files.
    if (Status place = checkLibraryFolder(options.folder); !place) return R::failure(place.error());
    while (options.folder.size() > 1 && options.folder.back() == '/') options.folder.pop_back();
    if (!options.writeFile)
        options.writeFile = [](const std::string& path, std::span<const uint8_t> bytes) {
            return imaging::writeFileAtomically(path, bytes, imaging::ExistingFile::keep);
        };
    Result<OpenedIndex> index = openIndex(options.indexPath);
    if (!index) return R::failure(index.error());
    // The options are copied here, not moved, because the fallback below may need them for a
    // second library.
    std::unique_ptr<PhotoLibrary> library(new PhotoLibrary(options, std::move(index).value()));
    std::set<std::string> changed;
    bool anything = false;
    // No other thread can know the library yet, but scanLocked expects the lock to be held. The
    // guard is declared after the library, so on every return it lets go of the mutex before the
    // library can be destroyed.
    std::unique_lock guard(library->writeMutex_);
    Result<ScanSummary> scanned = library->scanLocked(changed, anything);
    if (!scanned && library->indexNote_.empty()) {
        // Only the index is written by a scan: a full disk, say, ends the file's use, not the library's.
        Result<OpenedIndex> fallback = inMemory(options.indexPath + ": cannot write the library index (" + scanned.error() + ")");
        if (!fallback) return R::failure(fallback.error());
        // The reset destroys the first library together with its mutex, so the guard has to
        // release it first and then take the new library's.
        guard.unlock();
        library.reset(new PhotoLibrary(std::move(options), std::move(fallback).value()));
        guard = std::unique_lock(library->writeMutex_);
        scanned = library->scanLocked(changed, anything);
    }
    if (!scanned) return R::failure(scanned.error());
    return R(std::move(library));
}

// Held by shared pointer, so a delivery still waiting on the main queue can use it after the
// library is gone.
struct PhotoLibrary::Observers {
    std::mutex mutex;  // guards all below
    std::map<ObserverId, std::shared_ptr<Observer>> byId;
    ObserverId nextId = 1;
};

PhotoLibrary::PhotoLibrary(LibraryOptions options, OpenedIndex index)
    : options_(std::move(options)),
      rebuilt_(index.rebuilt),
      indexNote_(std::move(index.note)),
      index_(std::move(index.index)),
      readers_(std::make_unique<ReadConnections>(std::move(index.readersPath))),
      observers_(std::make_shared<Observers>()) {}

PhotoLibrary::~PhotoLibrary() {
    std::unique_lock lock(savesMutex_);
    // Background saves use this object through a plain pointer, so its members must not go away
    // before the last one has finished.
    savesDone_.wait(lock, [&] { return savesInFlight_ == 0; });
}

FetchResult PhotoLibrary::fetchAssets() const {
    // With a reader of its own, a thread need not wait for a scan that holds writeMutex_. Without
    // one it shares the writing connection, which takes one thread at a time.
    if (IndexDatabase* reader = readers_->forThisThread()) return reader->fetchImages();
    std::lock_guard guard(writeMutex_);
    return index_->fetchImages();
}

FetchResult PhotoLibrary::fetchAssets(const std::vector<std::string>& localIdentifiers) const {
    if (IndexDatabase* reader = readers_->forThisThread()) return reader->fetchByIdentifiers(localIdentifiers);
    std::lock_guard guard(writeMutex_);
    return index_->fetchByIdentifiers(localIdentifiers);
}

void PhotoLibrary::rememberUnreadable(const Asset& asset, int64_t fileSize, int64_t modificationNs) const {
    // This writes through index_, hence the lock even in a const method.
    std::lock_guard guard(writeMutex_);
    // Only a cache: a mark that cannot be written costs one more decode next time.
    (void)index_->markUnreadable(asset.localIdentifier, fileSize, modificationNs);
}

// The caller holds writeMutex_. Both maps start with everything the index remembers, and entries
// are taken out as the folder accounts for them, so what is left at the end is gone or no longer a
// photo. All rows change in one transaction, so a failure leaves the index as it was.
Result<PhotoLibrary::ScanSummary> PhotoLibrary::scanLocked(std::set<std::string>& changed, bool& anything) {
    // The folder is listed and the index loaded before the transaction begins, which keeps the
    // write lock shorter.
    const std::vector<FolderEntry> entries = listFolder(options_.folder);
    std::unordered_map<std::string, IndexedFile> known;
    for (IndexedFile& f : index_->allFiles()) known.emplace(f.asset.relativePath, std::move(f));
    std::unordered_map<std::string, IndexDatabase::NotPhoto> notPhotos;
    for (IndexDatabase::NotPhoto& f : index_->notPhotos()) notPhotos.emplace(f.relativePath, std::move(f));

    ScanSummary summary;
    Status written = index_->inTransaction([&]() -> Status {
        for (const FolderEntry& entry : entries) {
            auto found = known.find(entry.relativePath);
            const bool wasKnown = found != known.end();
            // Size and modification time stand in for the content: when both match, the file is
            // not opened at all, which keeps a rescan of an unchanged folder cheap.
            if (wasKnown && found->second.fileSize == entry.fileSize && found->second.modificationNs == entry.modificationNs) {
                ++summary.unchanged;
                known.erase(found);
                continue;
            }
            // The slash matters: with a creation folder "A", the path "A/x.jpg" matches and
            // "AB/x.jpg" does not.
            const bool savedHere = entry.relativePath.rfind(options_.creationFolder + "/", 0) == 0;
            if (auto notPhoto = notPhotos.find(entry.relativePath); notPhoto != notPhotos.end()) {
                const bool same =
                    notPhoto->second.fileSize == entry.fileSize && notPhoto->second.modificationNs == entry.modificationNs;
                // Taken out whether or not it changed, as the file is still in the folder and the
                // last loop forgets what remains. A changed one is read again below, since it may
                // be a photo by now.
                notPhotos.erase(notPhoto);
                if (same) {
                    ++summary.skipped;
                    continue;
                }
            }
            Result<IndexedFile> read = readAsset(options_.folder, entry, options_.maxPixels, savedHere);
            if (!read) {
                ++summary.skipped;
                // Remembered until it changes; it stays in `known`, so a photo
                // that became unreadable is forgotten below.
                if (Status s = index_->rememberNotPhoto({entry.relativePath, entry.fileSize, entry.modificationNs}); !s) return s;
                continue;
            }
            // It may have been remembered as no photo before; a path must not stay in both tables.
            if (Status s = index_->forgetNotPhoto(entry.relativePath); !s) return s;
            if (Status s = index_->upsert(*read); !s) return s;
            if (wasKnown) {
                // Only updates are named here. Additions and removals show through the counts and
                // the new list of assets.
                changed.insert(read->asset.localIdentifier);
                ++summary.updated;
                known.erase(found);
            } else {
                ++summary.added;
            }
        }
        // A known photo that can no longer be read is here too, so that one file counts as both
        // skipped and removed.
        for (const auto& [path, file] : known) {
            if (Status s = index_->remove(path); !s) return s;
            ++summary.removed;
        }
        for (const auto& [path, file] : notPhotos)  // gone from the folder
            if (Status s = index_->forgetNotPhoto(path); !s) return s;
        return {};
    });
    if (!written) return Result<ScanSummary>::failure(written.error());
    // Skipped files do not count: a new text file in the folder alters the index but nothing that
    // observers can see.
    anything = summary.added + summary.updated + summary.removed > 0;
    return summary;
}

Result<PhotoLibrary::ScanSummary> PhotoLibrary::rescan() {
    std::set<std::string> changed;
    bool anything = false;
    // The lock ends with this lambda. notifyObservers fetches the assets, which may need
    // writeMutex_ again, so it must not be called with the lock held.
    Result<ScanSummary> summary = [&] {
        std::lock_guard guard(writeMutex_);
        return scanLocked(changed, anything);
    }();
    if (summary && anything) notifyObservers(std::move(changed));
    return summary;
}

PhotoLibrary::ObserverId PhotoLibrary::registerObserver(Observer observer) {
    std::lock_guard guard(observers_->mutex);
    const ObserverId id = observers_->nextId++;
    // Kept by shared pointer so that a delivery can hold on to the callback while it runs, even if
    // it is unregistered meanwhile.
    observers_->byId.emplace(id, std::make_shared<Observer>(std::move(observer)));
    return id;
}

void PhotoLibrary::unregisterObserver(ObserverId id) {
    std::lock_guard guard(observers_->mutex);
    observers_->byId.erase(id);
}

void PhotoLibrary::notifyObservers(std::set<std::string> changed) {
    // Built once on the calling thread and shared, so all observers of this change get the same
    // list.
    auto change = std::make_shared<LibraryChange>(fetchAssets(), std::move(changed));
    std::vector<ObserverId> ids;
    {
        std::lock_guard guard(observers_->mutex);
        for (const auto& [id, observer] : observers_->byId) ids.push_back(id);
    }
    // Looked up again on the main queue, so an observer unregistered in between is not called.
    dispatch::mainQueue().async([observers = observers_, change, ids] {
        for (ObserverId id : ids) {
            std::shared_ptr<Observer> observer;
            {
                std::lock_guard guard(observers->mutex);
                auto found = observers->byId.find(id);
                if (found == observers->byId.end()) continue;
                // The copy is taken under the lock and called after it is released, so an observer
                // may register or unregister, itself included, from within its callback.
                observer = found->second;
            }
            (*observer)(*change);
        }
    });
}

// Picks a name that is neither on disk nor promised to another unsaved photo. The stamp becomes
// "YYYY-MM-DD_HH-MM-SS" and a counter from 1 follows, so two photos in the same second end in
// "_1.jpg" and "_2.jpg". writeCreations gives the name back.
std::string PhotoLibrary::reserveCreationName() {
    const auto now = std::chrono::system_clock::now();
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    std::string stamp = imaging::codec::formatExifDateTime(seconds);  // "YYYY:MM:DD HH:MM:SS"
    for (char& c : stamp)
        if (c == ':' || c == ' ') c = c == ' ' ? '_' : '-';
    std::lock_guard guard(namesMutex_);
    for (int n = 1;; ++n) {
        const std::string relative = options_.creationFolder + "/Brimlux_" + stamp + "_" + std::to_string(n) + ".jpg";
        struct stat st {};
        // lstat does not follow links, so a link whose target is missing still counts as a taken
        // name.
        if (reservedNames_.count(relative) || ::lstat((options_.folder + "/" + relative).c_str(), &st) == 0) continue;
        reservedNames_.insert(relative);
        return relative;
    }
}

Result<std::vector<uint8_t>> PhotoLibrary::encodedCreation(const ChangeRequest::Creation& creation) {
    using R = Result<std::vector<uint8_t>>;
    // Non-empty bytes mark a creation made from a finished JPEG; anything else is encoded from its
    // picture below.
    if (!creation.jpeg.empty()) {
        // Encoded by the caller; only a JPEG is taken as one.
        if (imaging::sniffFormat(creation.jpeg) != imaging::ImageFormat::jpeg)
            return R::failure(creation.relativePath + ": the photo to save is not a JPEG");
        return creation.jpeg;
    }
    const int64_t savedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    Result<imaging::PhotoMetadata> metadata = metadataForNewPhoto(creation.metadata ? &*creation.metadata : nullptr, savedAt);
    if (!metadata) return R::failure(metadata.error());
    if (creation.picture.empty()) return R::failure(creation.relativePath + ": the picture to save is empty");
    imaging::JpegEncodeOptions encode;
    // Only a pointer is stored, so metadata must stay alive until encodeJpeg returns.
    encode.metadata = &*metadata;
    encode.orientation = creation.picture.orientation();
    return imaging::encodeJpeg(*creation.picture.bitmap(), encode);
}

// Writes the photos in order and stops at the first failure. Files written before it are kept and
// indexed, so an error does not mean that nothing was saved.
Status PhotoLibrary::writeCreations(ChangeRequest& request) {
    Result<std::shared_ptr<CreationFolder>> folder = CreationFolder::open(options_.folder, options_.creationFolder);
    Status result;
    if (!folder) result = Status::failure("cannot save the photo: " + folder.error());
    std::set<std::string> written;
    for (const auto& creation : request.creations_) {
        if (!result) break;
        Result<std::vector<uint8_t>> bytes = encodedCreation(*creation);
        if (!bytes) {
            result = Status::failure(bytes.error());
            break;
        }
        // The folder is already open, so only the last part of the path is needed: "A/x_1.jpg"
        // gives "x_1.jpg".
        const std::string name = creation->relativePath.substr(creation->relativePath.rfind('/') + 1);
        if (Status s = options_.writeFile((*folder)->pathOf(name), *bytes); !s) {
            result = Status::failure("cannot save the photo: " + (*folder)->readable(s.error()));
            break;
        }
        written.insert(creation->relativePath);
    }
    {
        std::lock_guard guard(namesMutex_);
        // All names are released, those of unwritten photos too. A written one stays taken because
        // its file is now found on disk.
        for (const auto& creation : request.creations_) reservedNames_.erase(creation->relativePath);
    }
    // Index what was written even when a later photo failed: those files exist now.
    if (!written.empty()) {
        // The first error is the one reported: a failed scan becomes the result only when the
        // writing went well.
        if (Result<ScanSummary> scanned = rescan(); !scanned && result) result = Status::failure(scanned.error());
    }
    return result;
}

Status PhotoLibrary::performChangesAndWait(const std::function<void(ChangeRequest&)>& changes) {
    ChangeRequest request(*this);
    // Runs the callback at once on this thread; it only collects creations, and the files are
    // written afterwards.
    changes(request);
    return writeCreations(request);
}

void PhotoLibrary::performChanges(const std::function<void(ChangeRequest&)>& changes,
                                  std::function<void(bool, const std::string&)> completion) {
    auto request = std::shared_ptr<ChangeRequest>(new ChangeRequest(*this));
    // The callback has run before this method returns, so it may refer to the caller's locals;
    // only encoding and writing move to the background.
    changes(*request);
    {
        std::lock_guard guard(savesMutex_);
        // Counted before the work is queued. Counting inside the task would let the destructor see
        // zero and finish before the task had started.
        ++savesInFlight_;
    }
    dispatch::globalQueue().async([this, request, completion = std::move(completion)] {
        Status status = writeCreations(*request);
        // Captures the status and the callback but not the library, so it can run after the
        // library has been destroyed.
        dispatch::mainQueue().async([status, completion] {
            if (completion) completion(status.ok(), status.error());
        });
        std::lock_guard guard(savesMutex_);
        // Notified with the lock held: the destructor cannot wake and destroy the condition
        // variable until this guard is released, and nothing here touches the library after that.
        if (--savesInFlight_ == 0) savesDone_.notify_all();
    });
}

}  // namespace brimlux::photos
