// SPDX-License-Identifier: MIT
#include "shell/LibrarySetup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/foundation/ApplicationFolders.h"
#include "platform/foundation/UserDefaults.h"

namespace brimlux {

// Settles which folder holds the photos and builds the shared library's configuration from it. A
// folder stored under kLibraryFolderKey wins; otherwise it is the system's pictures location, or
// "Pictures" under the home folder when the system names none. The QString form of
// libraryConfiguration() only prepares the path and hands it to the std::string form.
// chooseLibraryFolder() writes the key that defaultLibraryFolder() reads, so a choice outlives the
// running library.
QString defaultLibraryFolder() {
    const QString chosen = foundation::UserDefaults::standard().stringForKey(kLibraryFolderKey);
    if (!chosen.isEmpty()) return chosen;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() + QStringLiteral("/Pictures") : pictures;
}

// A relative folder is resolved against the current directory first, then encoded as the bytes the
// file system uses for names.
photos::SharedLibraryConfiguration libraryConfiguration(const QString& folder, bool simulateDownloads) {
    return libraryConfiguration(QFile::encodeName(QDir(folder).absolutePath()).toStdString(), simulateDownloads);
}

photos::SharedLibraryConfiguration libraryConfiguration(const std::string& absoluteFolder, bool simulateDownloads) {
    photos::SharedLibraryConfiguration configuration;
    configuration.folder = absoluteFolder;
    configuration.indexFolder = (foundation::applicationDataFolder() + QStringLiteral("/library")).toStdString();
    configuration.settingsPath = foundation::UserDefaults::standard().path().toStdString();
    if (simulateDownloads) {
        photos::SimulatedDownload download;
        download.steps = 10;
        download.stepDelay = std::chrono::milliseconds(250);
        download.previewsOnDevice = true;
        configuration.simulatedDownload = download;
    }
    return configuration;
}

void chooseLibraryFolder(const QString& folder) {
    foundation::UserDefaults::standard().setString(folder, kLibraryFolderKey);
    // Starts from the configuration in use, so the index folder, the settings path and a simulated
    // download carry over and the folder alone is replaced.
    auto configuration = photos::SharedPhotoLibrary::shared().configuration();
    configuration.folder = QDir(folder).absolutePath().toStdString();
    photos::SharedPhotoLibrary::configure(std::move(configuration));
}

}  // namespace brimlux
