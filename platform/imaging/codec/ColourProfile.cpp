// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/ColourProfile.h"

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace brimlux::imaging::codec {
namespace {

// Moves ICC colour profiles in and out of JPEG bytes, builds RGB profiles from primaries and a
// tone curve, and converts bitmaps to sRGB through LittleCMS. A profile pulled from a JPEG is
// plain bytes, which the conversion opens, compares with sRGB and turns into a transform only when
// the colours would change. Failures come back as an empty vector, a null transform or unchanged
// input rather than as an error text. LittleCMS handles are held in owning pointers, so early
// returns release them.
struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDelete {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;

// Each axis is compared on its own, so small differences do not add up.
bool closeTo(const cmsCIEXYZ* a, const cmsCIEXYZ* b) {
    constexpr double tolerance = 0.002;
    return std::fabs(a->X - b->X) < tolerance && std::fabs(a->Y - b->Y) < tolerance && std::fabs(a->Z - b->Z) < tolerance;
}

/// The same primaries and tone curve as sRGB: converting would change nothing
/// but cost a pass over every pixel.
bool actsAsSrgb(cmsHPROFILE profile, cmsHPROFILE srgb) {
    // A profile built on lookup tables has no colorants and curves to compare, so it counts as
    // different and gets converted.
    if (!cmsIsMatrixShaper(profile)) return false;
    for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        // The pointers from cmsReadTag belong to the profile and must not be freed here.
        auto* mine = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        auto* theirs = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
        if (!mine || !theirs || !closeTo(mine, theirs)) return false;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        auto* mine = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        auto* theirs = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, tag));
        if (!mine || !theirs) return false;
        // A step of 1/32 is exact in a float, so x reaches 1 without drift and 33 points are
        // compared, both ends included.
        for (float x = 0.f; x <= 1.f; x += 1.f / 32)
            if (std::fabs(cmsEvalToneCurveFloat(mine, x) - cmsEvalToneCurveFloat(theirs, x)) > 0.002f) return false;
    }
    return true;
}

/// A profile as an ICC file. LittleCMS stamps the header with the time the
/// profile object was made; a fixed date instead makes the same render give the
/// same bytes (the date says when the profile was made, not the photo).
std::vector<uint8_t> savedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size)) return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size) || size < 36) return {};
    // The header's dateTimeNumber (bytes 24 to 35): six big-endian 16-bit fields.
    constexpr uint16_t date[6] = {2024, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        bytes[size_t(24 + 2 * i)] = uint8_t(date[i] >> 8);
        bytes[size_t(25 + 2 * i)] = uint8_t(date[i]);
    }
    return bytes;
}

}  // namespace

/// LittleCMS's own sRGB profile, written out once.
const std::vector<uint8_t>& srgbProfileBytes() {
    static const std::vector<uint8_t> bytes = [] {
        Profile srgb(cmsCreate_sRGBProfile());
        return savedProfile(srgb.get());
    }();
    return bytes;
}

namespace {

constexpr char iccTag[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes

}  // namespace

std::vector<uint8_t> taggedAsSrgb(std::vector<uint8_t> jpeg) {
    const auto& profile = srgbProfileBytes();
    // One segment holds 65,519 bytes of profile; sRGB needs a few thousand.
    const size_t length = 2 + sizeof iccTag + 2 + profile.size();
    // The length field has 16 bits, so a longer profile cannot go into one segment; the JPEG is
    // then returned as it came.
    if (profile.empty() || length > 0xffff || jpeg.size() < 2) return jpeg;
    std::vector<uint8_t> segment(2 + length);
    // The length counts its own two bytes but not the marker. For a 3000-byte profile it is 2 + 12
    // + 2 + 3000 = 3016, written as 0x0b 0xc8, and the segment takes 3018 bytes.
    const uint8_t head[] = {0xff, 0xe2, uint8_t(length >> 8), uint8_t(length)};
    std::memcpy(segment.data(), head, sizeof head);
    std::memcpy(segment.data() + 4, iccTag, sizeof iccTag);
    segment[4 + sizeof iccTag] = 1;      // piece 1
    segment[4 + sizeof iccTag + 1] = 1;  // of 1
    std::memcpy(segment.data() + 6 + sizeof iccTag, profile.data(), profile.size());
    // After the JFIF and EXIF segments, which readers expect first.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && (jpeg[at + 1] == 0xe0 || jpeg[at + 1] == 0xe1))
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    // A segment length may point past the end of the data, where inserting would be undefined.
    if (at > jpeg.size()) return jpeg;
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), segment.begin(), segment.end());
    return jpeg;
}

// Pieces are filed by their sequence number, so their order in the file does not matter. A
// repeated or missing piece, or counts that disagree, yields an empty result instead of a damaged
// profile.
std::vector<uint8_t> jpegIccProfile(std::span<const uint8_t> jpeg) {
    std::vector<std::vector<uint8_t>> pieces;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xda || marker == 0xd9) break;  // the profile comes before the image data
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        // Guarantees that the body lies inside the span, and that the subtraction below cannot
        // wrap.
        if (length < 2 || at + 2 + length > jpeg.size()) break;
        const uint8_t* body = jpeg.data() + at + 4;
        const size_t bodySize = length - 2;
        // Requiring more than 14 bytes means a stored piece is never empty, which lets an empty
        // slot stand for a piece not yet seen.
        if (marker == 0xe2 && bodySize > 14 && std::memcmp(body, iccTag, sizeof iccTag) == 0) {
            const size_t sequence = body[12], count = body[13];
            if (sequence == 0 || sequence > count) return {};
            if (pieces.empty()) pieces.resize(count);
            if (pieces.size() != count || !pieces[sequence - 1].empty()) return {};
            pieces[sequence - 1].assign(body + 14, body + bodySize);
        }
        at += 2 + length;
    }
    std::vector<uint8_t> profile;
    for (const auto& piece : pieces) {
        // A slot still empty here was announced by the count but never found.
        if (piece.empty()) return {};
        profile.insert(profile.end(), piece.begin(), piece.end());
    }
    return profile;
}

std::vector<uint8_t> rgbProfile(const RgbPrimaries& p, ToneCurve curve) {
    const cmsCIExyY white{p.whiteX, p.whiteY, 1};
    const cmsCIExyYTRIPLE primaries{{p.redX, p.redY, 1}, {p.greenX, p.greenY, 1}, {p.blueX, p.blueY, 1}};
    // Parametric type 4 is sRGB's piecewise curve; type 1 a pure power.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const cmsFloat64Number gamma[1] = {curve == ToneCurve::gamma22 ? 2.2 : curve == ToneCurve::gamma28 ? 2.8 : 1.0};
    cmsToneCurve* tone = curve == ToneCurve::srgb ? cmsBuildParametricToneCurve(nullptr, 4, srgbCurve)
                                                  : cmsBuildParametricToneCurve(nullptr, 1, gamma);
    if (!tone) return {};
    cmsToneCurve* curves[3] = {tone, tone, tone};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(tone);
    return savedProfile(profile.get());
}

namespace {

/// What convertToSrgb applies for `bytes`: none when it leaves pixels as stored.
Transform conversionToSrgb(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    // The transform reads pixels as RGBA, which a grey or CMYK profile could not describe.
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData) return {};
    Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb || actsAsSrgb(profile.get(), srgb.get())) return {};
    // The transform does not need the two profiles once created, so they may close on return.
    // Alpha is carried over unchanged.
    return Transform(cmsCreateTransform(profile.get(), TYPE_RGBA_8, srgb.get(), TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_COPY_ALPHA));
}

}  // namespace

CmykToSrgb::CmykToSrgb(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return;
    Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return;
    // Perceptual, as print profiles are made for: their gamut is mapped, not clipped.
    // No cache: rows are converted on several threads at once.
    transform_ = cmsCreateTransform(profile.get(), TYPE_CMYK_8, srgb.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
}

CmykToSrgb::~CmykToSrgb() {
    if (transform_) cmsDeleteTransform(transform_);
}

void CmykToSrgb::convertRow(const uint8_t* cmyk, uint8_t* rgba, int width) const {
    if (transform_) {
        cmsDoTransform(transform_, cmyk, rgba, cmsUInt32Number(width));
        for (int x = 0; x < width; ++x) rgba[size_t(x) * 4 + 3] = 255;
        return;
    }
    for (int x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        const unsigned white = 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) rgba[c] = uint8_t(((255u - cmyk[c]) * white + 127) / 255);
        rgba[3] = 255;
    }
}

// Builds the same transform convertToSrgb would use and drops it, so the two cannot disagree; an
// empty or unreadable profile also gives true.
bool leavesColoursAsStored(std::span<const uint8_t> profile) { return !conversionToSrgb(profile); }

void convertToSrgb(Bitmap& bitmap, std::span<const uint8_t> bytes) {
    if (bitmap.empty()) return;
    const RowsToSrgb rows(bytes);
    if (!rows.converts()) return;
    for (int y = 0; y < bitmap.height(); ++y) rows.convertRow(bitmap.row(y), bitmap.width());
}

RowsToSrgb::RowsToSrgb(std::span<const uint8_t> profile) : transform_(conversionToSrgb(profile).release()) {}

RowsToSrgb::~RowsToSrgb() {
    if (transform_) cmsDeleteTransform(transform_);
}

void RowsToSrgb::convertRow(uint8_t* rgba, int width) const {
    if (transform_) cmsDoTransform(transform_, rgba, rgba, cmsUInt32Number(width));
}

}  // namespace brimlux::imaging::codec
