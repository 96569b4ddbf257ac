// SPDX-License-Identifier: MIT
#include "platform/ui/PictureImage.h"

namespace brimlux::ui {

QImage toQImage(const imaging::Picture& picture) {
    if (picture.empty()) return {};
    imaging::BitmapPtr bitmap = picture.bitmap();
    if (picture.orientation() != imaging::Orientation::up)
        bitmap = std::make_shared<const imaging::Bitmap>(imaging::applyOrientation(*bitmap, picture.orientation()));
    // The QImage borrows the pixels; the copied shared pointer keeps them alive.
    auto* keeper = new imaging::BitmapPtr(bitmap);
    QImage image(
        bitmap->data(), bitmap->width(), bitmap->height(), qsizetype(bitmap->stride()), QImage::Format_RGBA8888_Premultiplied,
        [](void* info) { delete static_cast<imaging::BitmapPtr*>(info); }, keeper);
    image.setDevicePixelRatio(picture.scale());
    return image;
}

}  // namespace brimlux::ui
