// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

namespace brimlux::ui {

class ViewController;

/// The scenes of the application by identifier. Screens register a factory at
/// start-up; each instantiation builds a fresh controller whose view is not
/// loaded yet, owned by the caller.
class Storyboard {
public:
    static void registerScene(const QString& identifier, std::function<ViewController*()> factory);
    /// nullptr, with a warning, for an identifier nobody registered.
    static ViewController* instantiateViewController(const QString& identifier);
    static ViewController* instantiateInitialViewController();
    static void setInitialScene(const QString& identifier);
    /// Forgets every scene and the initial one (tests).
    static void clear();
};

}  // namespace brimlux::ui
