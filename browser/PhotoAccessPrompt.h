// SPDX-License-Identifier: MIT
#pragma once

#include "platform/photos/Authorization.h"

class QWidget;

namespace brimlux {

/// The question the library asks before anyone reads the user's photos: the
/// application's own dialog with Allow and Don't Allow.
photos::AuthorizationPrompt makePhotoAccessPrompt(QWidget* parent);

}  // namespace brimlux
