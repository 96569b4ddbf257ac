// SPDX-License-Identifier: MIT
#include "LocalizedString.h"

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace brimlux::foundation {
namespace {

// Every key lives in one context of the tables, like a single strings file.
constexpr const char* kContext = "Localizable";

struct Tables {
    std::mutex mutex;  // guards `current`; a loaded translator is only read afterwards
    std::shared_ptr<const QTranslator> current;
};

Tables& tables() {
    static Tables t;
    return t;
}

std::shared_ptr<const QTranslator> load(const QString& language) {
    auto translator = std::make_shared<QTranslator>();
    if (translator->load(QStringLiteral(":/i18n/brimlux_%1.qm").arg(language))) return translator;
    auto english = std::make_shared<QTranslator>();
    if (english->load(QStringLiteral(":/i18n/brimlux_en.qm"))) return english;
    return nullptr;
}

std::shared_ptr<const QTranslator> currentTranslator() {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    if (!t.current) t.current = load(QLocale::system().name().section(QLatin1Char('_'), 0, 0));
    return t.current;
}

}  // namespace

std::string localizedString(const char* key, const char* comment) {
    const auto translator = currentTranslator();
    if (translator) {
        const QString text = translator->translate(kContext, key, comment);
        if (!text.isEmpty()) return text.toStdString();
    }
    return key;
}

void setLocalizationLanguage(const std::string& languageCode) {
    auto translator = load(QString::fromStdString(languageCode));
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    t.current = std::move(translator);
}

}  // namespace brimlux::foundation
