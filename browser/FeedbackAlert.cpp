// SPDX-License-Identifier: MIT
#include "browser/FeedbackAlert.h"

#include <QUrl>

#include "platform/foundation/LocalizedString.h"
#include "platform/ui/WebPages.h"

namespace brimlux {

void FeedbackAlert::presentFeedbackForm(ui::ViewController*) {
    const QString text = foundation::localizedText("FiltersVC.Feedback.URL", "Filters View Controller Feedback Form, URL");
    const QUrl url(text, QUrl::StrictMode);
    // A missing key yields the key itself, which is no web address: nothing opens.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return;
    ui::openWebPage(url);
}

}  // namespace brimlux
