// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Picture.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ChangeDetails.h"

namespace brimlux::photos {

class IndexDatabase;
class ReadConnections;

struct LibraryOptions {
    /// The folder whose image files are the library.
    std::string folder;
    /// The SQLite index file (a cache: rebuilt from the folder when missing or damaged).
    std::string indexPath;
    /// Images claiming more pixels than this are left out of the index.
    uint64_t maxPixels = imaging::DecodeOptions{}.maxPixels;
    /// Writes a new photo; replaceable so tests can make the disk fail.
    std::function<Status(const std::string& path, std::span<const uint8_t> bytes)> writeFile;
    /// Subfolder of `folder` where created photos go.
    std::string creationFolder = "Brimlux";
};

/// What a rescan or a change found; observers ask it for the details of their fetch result.
class LibraryChange {
public:
    LibraryChange(FetchResult allImagesAfter, std::set<std::string> changedIdentifiers)
        : after_(std::move(allImagesAfter)), changed_(std::move(changedIdentifiers)) {}
    /// How `fetchResult` (a fetch of all images) reads after the change.
    ChangeDetails changeDetailsFor(const FetchResult& fetchResult) const { return changeDetails(fetchResult, after_, changed_); }

private:
    FetchResult after_;
    std::set<std::string> changed_;
};

/// A request, made inside performChanges, to add a photo to the library.
struct AssetCreationRequest {
    /// The identifier the asset will have once saved.
    std::string placeholderLocalIdentifier;
};

/// What a performChanges block can ask for.
class ChangeRequest {
public:
    /// Adds `picture` as a new JPEG, keeping the camera metadata of `sourceMetadata`
    /// when given; its creation date is the moment it is saved.
    AssetCreationRequest& creationRequestForAsset(const imaging::Picture& picture,
                                                  const imaging::PhotoMetadata* sourceMetadata = nullptr);
    /// Adds a photo already encoded as a JPEG, written as it is (its metadata
    /// made with metadataForNewPhoto, so it sorts by its save time).
    AssetCreationRequest& creationRequestForAsset(std::vector<uint8_t> jpeg);

private:
    friend class PhotoLibrary;
    struct Creation {
        imaging::Picture picture;
        std::vector<uint8_t> jpeg;
        std::optional<imaging::PhotoMetadata> metadata;
        std::string relativePath;
        AssetCreationRequest request;
    };
    explicit ChangeRequest(class PhotoLibrary& library) : library_(library) {}
    PhotoLibrary& library_;
    std::vector<std::unique_ptr<Creation>> creations_;
};

/// The photo library: the image files under a folder, indexed in SQLite.
/// Thread safety: every public call may come from any thread. Fetches read
/// through a connection of the calling thread and see the last committed state,
/// without waiting for a rescan or a save in progress; writes go through one
/// connection, one transaction at a time. Destroying the library waits for
/// saves still in flight.
class PhotoLibrary {
public:
    /// Opens the index (rebuilding it when missing or damaged, refusing one of a
    /// newer schema) and brings it up to date with the folder.
    static Result<std::unique_ptr<PhotoLibrary>> open(LibraryOptions options);
    ~PhotoLibrary();

    const std::string& folder() const { return options_.folder; }
    std::string absolutePath(const Asset& asset) const { return options_.folder + "/" + asset.relativePath; }

    /// All image assets, newest first (ties in path order).
    FetchResult fetchAssets() const;
    FetchResult fetchAssets(const std::vector<std::string>& localIdentifiers) const;

    /// Whether the last open had to rebuild the index from the folder.
    bool indexWasRebuilt() const { return rebuilt_; }
    /// Empty while the index is kept in its file. Otherwise why it could not be
    /// (it cannot be written, or is damaged and cannot be replaced): the library
    /// then works from an index in memory, read again from the folder next time.
    const std::string& indexNote() const { return indexNote_; }

    /// Remembers that the asset's file, in the version with this size and
    /// modification time, could not be decoded: its fetched asset says so until
    /// the file changes. Called by image requests.
    void rememberUnreadable(const Asset& asset, int64_t fileSize, int64_t modificationNs) const;

    struct ScanSummary {
        size_t added = 0, updated = 0, removed = 0, unchanged = 0, skipped = 0;
    };
    /// Reads new and changed files, forgets vanished ones, and tells observers
    /// (on the main queue) when anything changed.
    Result<ScanSummary> rescan();

    using ObserverId = uint64_t;
    using Observer = std::function<void(const LibraryChange&)>;
    ObserverId registerObserver(Observer observer);
    void unregisterObserver(ObserverId id);

    /// Runs `changes` now to collect requests, writes in the background, and calls
    /// `completion(ok, error)` on the main queue. Nothing is left half-written.
    void performChanges(const std::function<void(ChangeRequest&)>& changes,
                        std::function<void(bool, const std::string&)> completion);
    /// The same, synchronously, without notifying through the main queue's completion.
    Status performChangesAndWait(const std::function<void(ChangeRequest&)>& changes);

private:
    friend class ChangeRequest;
    struct OpenedIndex {
        std::unique_ptr<IndexDatabase> index;
        bool rebuilt = false;
        std::string note;
        /// Where other threads' connections read; empty when they share the writer's.
        std::string readersPath;
    };
    static Result<OpenedIndex> openIndex(const std::string& path);
    static Result<OpenedIndex> inMemory(const std::string& why);
    PhotoLibrary(LibraryOptions options, OpenedIndex index);
    std::string reserveCreationName();
    Status writeCreations(ChangeRequest& request);
    static Result<std::vector<uint8_t>> encodedCreation(const ChangeRequest::Creation& creation);
    Result<ScanSummary> scanLocked(std::set<std::string>& changed, bool& anything);
    void notifyObservers(std::set<std::string> changed);

    LibraryOptions options_;
    bool rebuilt_ = false;
    std::string indexNote_;
    struct Observers;

    mutable std::mutex writeMutex_;  // guards index_ (the writer's connection)
    std::unique_ptr<IndexDatabase> index_;
    std::unique_ptr<ReadConnections> readers_;
    std::mutex namesMutex_;  // guards reservedNames_
    std::set<std::string> reservedNames_;
    /// Shared with notifications queued on the main queue, which may run after the library is gone.
    std::shared_ptr<Observers> observers_;
    std::mutex savesMutex_;  // guards savesInFlight_
    std::condition_variable savesDone_;
    int savesInFlight_ = 0;
};

}  // namespace brimlux::photos
