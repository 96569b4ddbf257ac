// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Haptics.h"

namespace brimlux {

/// The light tap the editor's controls give (on leaving, on a filter change,
/// when an export finishes). Each user makes its own engine.
class HapticEngine : public ui::NotificationFeedbackGenerator {
public:
    HapticEngine() : lightImpactFeedbackGenerator(ui::ImpactStyle::light) { prepare(); }

    ui::ImpactFeedbackGenerator lightImpactFeedbackGenerator;
};

}  // namespace brimlux
