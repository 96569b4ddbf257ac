// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brimlux::imaging::codec {

/// Whether the first bytes are those of a camera raw file: the formats with a
/// signature of their own (CR3, RAF, ORF, RW2), a TIFF marked as CR2, and a
/// TIFF whose first directory is a DNG's or which holds a colour-filter-array
/// or linear raw image in a directory of its chain or a sub-directory (NEF,
/// ARW, PEF and the like). A TIFF of RGB or grey pixels (a scan) is not one.
/// Directories past the end of `head` are not followed.
bool isCameraRaw(std::span<const uint8_t> head);

/// The same for the file at `path` whose first bytes are `head`: a TIFF's
/// directories are read where they lie, which may be anywhere in the file
/// (libtiff writes each after its image data). Nothing else is opened.
bool isCameraRawFile(std::span<const uint8_t> head, const std::string& path);

}  // namespace brimlux::imaging::codec
