// SPDX-License-Identifier: MIT
// Symbolic links in and around the library folder: what is indexed, where photos are saved.
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/photos/FolderScanner.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/photos/Sandbox.h"

namespace brimlux::photos {
namespace {

namespace fs = std::filesystem;
using test::LibrarySandbox;

// Builds Pictures folders with symbolic links in a temporary sandbox, opens a PhotoLibrary on them
// and compares what it indexes, which folders it lists and where it saves with what was put on
// disk. Two tests lay out links that lead outside, inside and back to a parent. The other two ask
// the library to create a photo and check where the file lands, or that none was written. The
// library's answer and the disk's content are both reduced to lists of relative paths, so each
// check is a plain comparison.
std::vector<std::string> pathsOf(const FetchResult& assets) {
    std::vector<std::string> out;
    for (const Asset& a : assets) out.push_back(a.relativePath);
    std::sort(out.begin(), out.end());
    return out;
}

// The recursive iterator does not enter symlinked folders by default, so only real folders below
// this one are walked. Folders and dangling links leave no entry: an empty result means no file
// was saved here. The folder itself must exist, or the iterator throws.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    return out;
}

TEST(LibraryLinks, IndexesWhatLinksReachInsideTheLibraryAndNothingOutside) {
    LibrarySandbox box;
    box.addJpeg("own.jpg", 20, 20);
    box.addJpeg("trips/beach.jpg", 20, 20);
    const std::string outside = box.scratch("Home");
    fs::create_directories(outside + "/deep");
    // addJpeg writes only below the library folder, so this photo is made there first and then
    // moved out.
    box.addJpeg("trips/outside.jpg", 20, 20);
    fs::rename(box.path("trips/outside.jpg"), outside + "/deep/private.jpg");
    fs::copy_file(box.path("own.jpg"), outside + "/loose.jpg");

    fs::create_directory_symlink(outside, box.path("home-link"));            // a folder outside
    fs::create_symlink(outside + "/loose.jpg", box.path("loose-link.jpg"));  // a file outside
    fs::create_directory_symlink("../Home/deep", box.path("trips/relative-out"));
    box.addJpeg(".albums/kept.jpg", 20, 20);                      // hidden: reached only by the link
    fs::create_directory_symlink(".albums", box.path("albums"));  // inside: fine
    fs::create_symlink("own.jpg", box.path("own-again.jpg"));     // inside: fine
    fs::create_directory_symlink("..", box.path("trips/loop"));   // a loop: entered once

    auto library = PhotoLibrary::open(box.libraryOptions());
    ASSERT_TRUE(library.ok()) << library.error();
    // A photo reached by a link is listed under the link's name: albums/kept.jpg, not
    // .albums/kept.jpg. The loop adds no second own.jpg as trips/loop/own.jpg.
    EXPECT_EQ(pathsOf((*library)->fetchAssets()),
              (std::vector<std::string>{"albums/kept.jpg", "own-again.jpg", "own.jpg", "trips/beach.jpg"}));
}

TEST(LibraryLinks, TheFoldersWatchedForChangesAreTheFoldersScanned) {
    LibrarySandbox box;
    box.addJpeg("trips/beach.jpg", 20, 20);
    box.addJpeg(".albums/kept.jpg", 20, 20);
    const std::string outside = box.scratch("Home");
    fs::create_directories(outside + "/Documents/deep");
    fs::create_directory_symlink(outside, box.path("home-link"));
    // A relative target is resolved from the folder that holds the link. From Pictures/trips, two
    // steps up leave the library.
    fs::create_directory_symlink("../../Home/Documents", box.path("trips/documents"));
    fs::create_directory_symlink(".albums", box.path("albums"));
    fs::create_directory_symlink("..", box.path("trips/loop"));
    std::vector<std::string> folders = listSubfolders(box.folder());
    std::sort(folders.begin(), folders.end());
    // The empty string is the library folder itself. The hidden .albums appears only as its link
    // albums.
    EXPECT_EQ(folders, (std::vector<std::string>{"", "albums", "trips"}));
}

TEST(LibraryLinks, NeverSavesThroughALinkInPlaceOfTheCreationFolder) {
    LibrarySandbox box;
    const std::string elsewhere = box.scratch("elsewhere");
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"link to a folder outside", [&] { fs::create_directory_symlink(elsewhere, box.path("Brimlux")); }},
        {"link to a folder inside",
         [&] {
             fs::create_directories(box.path("inside"));
             // The target is relative to the link's own folder, so it names the folder made on the
             // line before.
             fs::create_directory_symlink("inside", box.path("Brimlux"));
         }},
        {"dangling link", [&] { fs::create_symlink(elsewhere + "/missing", box.path("Brimlux")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link and not its target, and a missing path is no error, so each
        // case starts from a clean library folder.
        fs::remove_all(box.path("Brimlux"));
        fs::remove_all(box.path("inside"));
        c.arrange();
        auto library = PhotoLibrary::open(box.libraryOptions());
        ASSERT_TRUE(library.ok()) << library.error();
        const Status saved = (*library)->performChangesAndWait(
            [](ChangeRequest& changes) { changes.creationRequestForAsset(imaging::Picture(test::photoLike(16, 16))); });
        ASSERT_FALSE(saved.ok());
        EXPECT_NE(saved.error().find(box.path("Brimlux")), std::string::npos) << saved.error();
        EXPECT_NE(saved.error().find("symbolic link"), std::string::npos) << saved.error();
        EXPECT_TRUE(filesUnder(elsewhere).empty());
        // This also covers the target in the second case, since inside is a real folder of the
        // library.
        EXPECT_TRUE(filesUnder(box.folder()).empty());
        EXPECT_TRUE((*library)->fetchAssets().empty());
    }
}

TEST(LibraryLinks, SavesIntoARealCreationFolderBelowALinkedLibrary) {
    LibrarySandbox box;
    const std::string linked = box.scratch("linked-library");
    // Here the library folder is itself reached by a link, which is allowed; only a link in place
    // of Brimlux is refused.
    fs::create_directory_symlink(box.folder(), linked);
    LibraryOptions options = box.libraryOptions();
    options.folder = linked;
    auto library = PhotoLibrary::open(options);
    ASSERT_TRUE(library.ok()) << library.error();
    const Status saved = (*library)->performChangesAndWait(
        [](ChangeRequest& changes) { changes.creationRequestForAsset(imaging::Picture(test::photoLike(16, 16))); });
    ASSERT_TRUE(saved.ok()) << saved.error();
    ASSERT_EQ((*library)->fetchAssets().size(), 1u);
    // rfind from position 0 can match only at the very start, so a result of 0 means the path
    // begins with Brimlux/.
    EXPECT_EQ((*library)->fetchAssets().front().relativePath.rfind("Brimlux/", 0), 0u);
    EXPECT_FALSE(fs::is_symlink(box.path("Brimlux")));
}

}  // namespace
}  // namespace brimlux::photos
