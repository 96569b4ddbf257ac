// SPDX-License-Identifier: MIT
#include "platform/ui/FormLocalization.h"

#include <QVariant>
#include <QWidget>

#include "platform/foundation/LocalizedString.h"

namespace brimlux::ui {

// Visits root and every widget below it, and replaces "text" wherever a key is set; widgets
// without one keep what they have.
void localizeFormTexts(QWidget& root) {
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren returns descendants only, so root has to be added by hand.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        const QByteArray key = widget->property("localizedTextKey").toString().toUtf8();
        if (key.isEmpty()) continue;
        const QByteArray comment = widget->property("localizedTextComment").toString().toUtf8();
        widget->setProperty("text", foundation::localizedText(key.constData(), comment.constData()));
    }
}

}  // namespace brimlux::ui
