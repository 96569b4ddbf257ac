// SPDX-License-Identifier: MIT
#include "platform/foundation/LocalizedString.h"

#include <QFile>
#include <QLocale>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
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

// The comment a table stores with each key. Keys are unique, so the comment is
// only the translator's note: a caller whose note differs from the table's
// still gets the text instead of the bare key.
std::map<QByteArray, QByteArray> readTableComments() {
    std::map<QByteArray, QByteArray> comments;
    QFile file(QStringLiteral(":/i18n/source/brimlux_en.ts"));
    if (!file.open(QIODevice::ReadOnly)) return comments;
    QXmlStreamReader xml(&file);
    QByteArray source, comment;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"message") {
            source.clear();
            comment.clear();
        } else if (xml.isStartElement() && xml.name() == u"source") {
            source = xml.readElementText().toUtf8();
        } else if (xml.isStartElement() && xml.name() == u"comment") {
            comment = xml.readElementText().toUtf8();
        } else if (xml.isEndElement() && xml.name() == u"message") {
            comments.emplace(source, comment);
        }
    }
    return comments;
}

const std::map<QByteArray, QByteArray>& tableComments() {
    static const auto comments = readTableComments();
    return comments;
}

std::shared_ptr<const QTranslator> currentTranslator() {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    if (!t.current) t.current = load(QLocale::system().name().section(QLatin1Char('_'), 0, 0));
    return t.current;
}

}  // namespace

std::string localizedString(const char* key, const char* comment) { return localizedText(key, comment).toStdString(); }

QString localizedText(const char* key, const char* comment) {
    const auto translator = currentTranslator();
    if (translator) {
        QString text = translator->translate(kContext, key, comment);
        if (text.isEmpty()) {
            const auto stored = tableComments().find(QByteArray(key));
            if (stored != tableComments().end() && stored->second != comment)
                text = translator->translate(kContext, key, stored->second.constData());
        }
        if (!text.isEmpty()) return text;
    }
    return QString::fromUtf8(key);
}

void setLocalizationLanguage(const std::string& languageCode) {
    auto translator = load(QString::fromStdString(languageCode));
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    t.current = std::move(translator);
}

}  // namespace brimlux::foundation
