// SPDX-License-Identifier: MIT
#include "platform/ui/Interaction.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace brimlux::ui::detail {
namespace {

// Decides whether a widget ignores mouse input from three dynamic properties kept on the widget
// itself: the attribute it had when first touched, a transparent flag and a count of animations.
// The setters change one property, then apply() works the attribute out again from all three, so
// the reasons can end in any order.
constexpr char kOriginal[] = "_brimlux_ui_passThroughOriginal";
constexpr char kTransparent[] = "_brimlux_ui_passThroughTransparent";
constexpr char kAnimations[] = "_brimlux_ui_passThroughAnimations";

void apply(QWidget* widget) {
    QVariant original = widget->property(kOriginal);
    // Recorded before the attribute is first overwritten; read later, our own setting would pass
    // for the widget's original one.
    if (!original.isValid()) {
        original = widget->testAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setProperty(kOriginal, original);
    }
    const bool passes = original.toBool() || widget->property(kTransparent).toBool() || widget->property(kAnimations).toInt() > 0;
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, passes);
}

}  // namespace

void setPassThrough(QWidget* widget, PassThroughReason reason, bool on) {
    if (reason == PassThroughReason::transparent) {
        if (widget->property(kTransparent).toBool() == on && widget->property(kOriginal).isValid()) return;
        widget->setProperty(kTransparent, on);
    } else {
        // Sets the count instead of adding to it, so switching off drops all holds: a count of 2
        // becomes 0.
        widget->setProperty(kAnimations, on ? 1 : 0);
    }
    apply(widget);
}

void holdForAnimation(QWidget* widget) {
    widget->setProperty(kAnimations, widget->property(kAnimations).toInt() + 1);
    apply(widget);
}

void releaseFromAnimation(QWidget* widget) {
    // The floor keeps a surplus release from going negative and cancelling out the next hold.
    widget->setProperty(kAnimations, std::max(0, widget->property(kAnimations).toInt() - 1));
    apply(widget);
}

}  // namespace brimlux::ui::detail
