// SPDX-License-Identifier: MIT
// The editor's keys: one shortcut per key, whose meaning depends on whether
// the strength panel is open.
#include <QShortcut>

#include <algorithm>
#include <map>

#include "editor/EditorShortcuts.h"
#include "editor/FiltersViewController.h"
#include "platform/ui/Slider.h"

namespace brimlux {

void FiltersViewController::installKeyboardShortcuts() {
    // Every key sequence once: the same key can mean one thing in the editor
    // and another in the open strength panel.
    std::map<QString, std::pair<std::optional<EditorAction>, std::optional<EditorAction>>> byKey;
    std::map<QString, QKeySequence> sequences;
    for (const EditorShortcut& shortcut : editorShortcuts()) {
        if (shortcut.action == EditorAction::showOriginal) continue;  // a hold of the photo (its gesture)
        for (const QKeySequence& key : shortcut.keys) {
            const QString name = key.toString(QKeySequence::PortableText);
            sequences[name] = key;
            auto& entry = byKey[name];
            (shortcut.inStrengthPanel ? entry.second : entry.first) = shortcut.action;
        }
    }
    for (const auto& [name, actions] : byKey) {
        auto* shortcut = new QShortcut(sequences[name], this);
        // The editor covers the window: its keys work wherever the focus is in it.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, editorAction = actions.first, panelAction = actions.second] {
            if (!isAppeared()) return;  // on its way in or out
            const auto action = filterEditingInProgress_ ? panelAction : editorAction;
            if (action) perform(*action);
        });
    }
}

void FiltersViewController::perform(EditorAction action) {
    auto nudgeStrength = [this](int step) {
        intensitySlider_->setValue(std::clamp(int(intensitySlider_->value()) + step, 0, 100));
        intensityChanged();
    };
    switch (action) {
        case EditorAction::previousLook: return selectNeighbourFilter(-1);
        case EditorAction::nextLook: return selectNeighbourFilter(+1);
        case EditorAction::openStrength:
            if (strip_.applied()) didSelectItemAt(*filtersCollectionView_, *strip_.applied());
            return;
        case EditorAction::previousDust: return stepDust(-1);
        case EditorAction::nextDust: return stepDust(+1);
        case EditorAction::showOriginal: return;
        case EditorAction::zoomIn: return zoomStep(+1);
        case EditorAction::zoomOut: return zoomStep(-1);
        case EditorAction::zoomFit: return zoomStep(0);
        case EditorAction::exportPhoto: return saveFilteredImage();
        case EditorAction::copyHashtag: return hashtagButtonTapped();
        case EditorAction::back: return openGallery();
        case EditorAction::strengthDown: return nudgeStrength(-1);
        case EditorAction::strengthUp: return nudgeStrength(+1);
        case EditorAction::strengthDownMore: return nudgeStrength(-10);
        case EditorAction::strengthUpMore: return nudgeStrength(+10);
        case EditorAction::strengthDone: return intensityEditDone();
        case EditorAction::strengthCancel: return intencityEditCancel();
        case EditorAction::lookMenu: return showAppliedLookMenu();
    }
}

void FiltersViewController::selectNeighbourFilter(int step) {
    const int count = numberOfItemsInSection(*filtersCollectionView_, 0);
    if (count == 0 || (!strip_.applied() && step < 0)) return;
    // With no look applied yet, the first step forward applies the first look.
    const int item = strip_.applied() ? std::clamp(strip_.applied()->item + step, 0, count - 1) : 0;
    if (strip_.applied() && strip_.applied()->item == item) return;
    // A key press is a quick tap: no flash of the cell.
    showAnimatedHighlight_ = false;
    didSelectItemAt(*filtersCollectionView_, {0, item});
}

}  // namespace brimlux
