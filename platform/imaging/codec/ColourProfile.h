// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging::codec {

/// The ICC profile a JPEG carries in its APP2 segments, joined in sequence
/// order; empty when it has none or the pieces do not add up.
std::vector<uint8_t> jpegIccProfile(std::span<const uint8_t> jpeg);

/// Turns straight (not premultiplied) RGBA from the colours of `profile` into
/// sRGB, in place. Nothing is done for an empty profile (untagged photos are
/// sRGB), an sRGB one, or one that cannot be used for RGB (the photo is then
/// shown as stored rather than refused).
void convertToSrgb(Bitmap& bitmap, std::span<const uint8_t> profile);
/// Whether convertToSrgb leaves the pixels as they are for this profile.
bool leavesColoursAsStored(std::span<const uint8_t> profile);
/// convertToSrgb a row at a time, for a decode that never holds the whole page.
class RowsToSrgb {
public:
    explicit RowsToSrgb(std::span<const uint8_t> profile);
    ~RowsToSrgb();
    RowsToSrgb(const RowsToSrgb&) = delete;
    RowsToSrgb& operator=(const RowsToSrgb&) = delete;
    /// False when the pixels stay as they are (see leavesColoursAsStored).
    bool converts() const { return transform_ != nullptr; }
    void convertRow(uint8_t* rgba, int width) const;

private:
    void* transform_ = nullptr;  // owned; null when nothing changes
};

/// CMYK inks (0 = no ink) to opaque sRGB RGBA, a row at a time: through the
/// file's CMYK profile when it has a usable one, else by the plain formula
/// that shows the picture without one.
class CmykToSrgb {
public:
    explicit CmykToSrgb(std::span<const uint8_t> profile);
    ~CmykToSrgb();
    CmykToSrgb(const CmykToSrgb&) = delete;
    CmykToSrgb& operator=(const CmykToSrgb&) = delete;
    void convertRow(const uint8_t* cmyk, uint8_t* rgba, int width) const;

private:
    void* transform_ = nullptr;  // owned; null for the plain formula
};

/// RGB described by numbers instead of a profile, as HEIC files may do: the
/// CIE xy of the primaries and the white point, and the tone curve.
struct RgbPrimaries {
    double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};
enum class ToneCurve { srgb, gamma22, gamma28, linear };
/// The ICC profile of such a description, for convertToSrgb; empty when
/// the numbers do not make a profile.
std::vector<uint8_t> rgbProfile(const RgbPrimaries& primaries, ToneCurve curve);

/// LittleCMS's own sRGB profile, written out once: what exports are tagged with.
const std::vector<uint8_t>& srgbProfileBytes();

/// An encoded JPEG with an sRGB profile in an APP2 segment after its JFIF and
/// EXIF segments, so that viewers that assume another space show it right.
std::vector<uint8_t> taggedAsSrgb(std::vector<uint8_t> jpeg);

}  // namespace brimlux::imaging::codec
