// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "engine/Dust.h"

namespace brimlux {

/// How the editor's analytics events name a dust overlay: its texture's name,
/// or "none".
inline QString dustParameter(engine::Dust dust) {
    const auto name = engine::textureName(dust);
    return name ? QString::fromStdString(*name) : QStringLiteral("none");
}

}  // namespace brimlux
