// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {
namespace ui {
class ViewController;
}

/// Opens the feedback form. Its address is in the string table, so each
/// language can point to a form of its own.
class FeedbackAlert {
public:
    static void presentFeedbackForm(ui::ViewController* presenter);
};

}  // namespace brimlux
