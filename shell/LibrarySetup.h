// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

#include "platform/photos/SharedPhotoLibrary.h"

namespace brimlux {

/// The settings key of the library folder the user chose.
inline constexpr const char* kLibraryFolderKey = "Library/Folder";

/// The folder whose photos are the library: the one chosen in Settings, else
/// the user's Pictures folder.
QString defaultLibraryFolder();

/// The shared library's set-up for `folder`: its index in the application's
/// data folder, the user's answer in the application's settings.
photos::SharedLibraryConfiguration libraryConfiguration(const QString& folder, bool simulateDownloads = false);
/// The same for an absolute folder given as its path's bytes (which need not be UTF-8).
photos::SharedLibraryConfiguration libraryConfiguration(const std::string& absoluteFolder, bool simulateDownloads = false);

/// Switches the shared library to `folder` and remembers the choice.
void chooseLibraryFolder(const QString& folder);

}  // namespace brimlux
