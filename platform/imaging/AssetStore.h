// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// The images that ship with the application (lookup images, dust textures),
/// found by name like the platform's "image named". Searched: the folders in
/// $BRIMLUX_ASSETS (colon-separated) when it is set, else the installed assets
/// folder as seen from the executable (../share/brimlux/assets from bin/,
/// ../../share/brimlux/assets from libexec/brimlux/) and then the source tree's
/// assets folder the build was made from.
/// Within a folder, "<name>.png" is looked up in it and its subfolders luts/ and
/// dust/; strips are looked up in strips/ alone.
class AssetStore {
public:
    /// The picture of that name at scale 1, or an error naming what was searched.
    static Result<Picture> imageNamed(const std::string& name);
    /// The image of that name for keeping: an 8-bit grey PNG (a dust texture)
    /// read straight into one byte a pixel, any other as fromPictureCompact
    /// makes it. Same pixels as imageNamed either way.
    static Result<Image> textureNamed(const std::string& name);
    /// The strip form of the colour cube of that name ("strips/<name>.png"), at
    /// scale 1: a look may ship both as a lookup image and as a strip under one name.
    static Result<Picture> stripNamed(const std::string& name);
    static std::string stripPathFor(const std::string& name);
    /// Where the file of that name is, or an empty string.
    static std::string pathFor(const std::string& name);
    static std::vector<std::string> searchFolders();
};

}  // namespace brimlux::imaging
