// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "platform/imaging/Picture.h"
#include "platform/ui/FormLocalization.h"
#include "platform/ui/ViewController.h"

class QAbstractButton;

namespace brimlux::classic {

/// Storyboard identifiers of the classic screens.
inline constexpr const char* kClassicStartScene = "ClassicVC";
inline constexpr const char* kClassicBrowserScene = "OmbrevoVC";
inline constexpr const char* kTestFiltersScene = "TestFiltersVC";
inline constexpr const char* kTestScrollScene = "TestScrollVC";

/// The bundle's image that the developer screens show.
inline constexpr const char* kTestImageName = "Test";

/// Registers the four classic scenes with the storyboard.
void registerClassicScenes();

/// The bundle's image of that name, or an empty picture when it is missing.
imaging::Picture bundledImage(const char* name);

/// `button` closes `screen` (it dismisses itself, and whatever it presented);
/// so does Escape, unless `escape` says what Escape does instead.
void connectCloseButton(ui::ViewController& screen, QAbstractButton& button, std::function<void()> escape = {});

/// Builds `screen` from its Designer form: the form's texts from the string
/// table, its title label as the screen's title, its close button wired
/// (and Escape, as connectCloseButton says).
template <class Form>
void setUpForm(ui::ViewController& screen, std::unique_ptr<Form>& form, std::function<void()> escape = {}) {
    form = std::make_unique<Form>();
    form->setupUi(&screen);
    screen.setAttribute(Qt::WA_StyledBackground);
    ui::localizeFormTexts(screen);
    screen.setTitle(form->titleLabel->text());
    connectCloseButton(screen, *form->closeButton, std::move(escape));
}

}  // namespace brimlux::classic
