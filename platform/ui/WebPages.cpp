// SPDX-License-Identifier: MIT
#include "platform/ui/WebPages.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHash>

namespace brimlux::ui {
namespace {

// Checks a URL's scheme before passing it on: web pages and appstream links go to the replacement
// opener or else the desktop, application schemes to handlers in a table. Opener and table are
// function-local statics, made on first use and then shared by all callers. Neither is locked, so
// changing and using them belongs on one thread.
std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QHash<QString, std::function<void(const QUrl&)>>& applicationHandlers() {
    static QHash<QString, std::function<void(const QUrl&)>> handlers;
    return handlers;
}

// Registering, removing and looking up share this form, so "App-Settings:" and "app-settings" meet
// at one key.
QString normalizedScheme(QString scheme) {
    if (scheme.endsWith(QLatin1Char(':'))) scheme.chop(1);
    return scheme.toLower();
}

}  // namespace

bool openWebPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The host is checked too: "https:page" has an accepted scheme but names no site.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        qWarning() << "openWebPage: refusing" << url.toString() << "(only http and https pages are opened)";
        return false;
    }
    if (urlOpener()) return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool openStorePage(const QUrl& url) {
    // In "appstream:some.id" the id is the URL's path, so the path is checked here instead of a
    // host.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("appstream") || url.path().isEmpty()) {
        qWarning() << "openStorePage: refusing" << url.toString() << "(only appstream: links are opened)";
        return false;
    }
    if (urlOpener()) return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

// An empty function tests false, which sends both open functions back to QDesktopServices.
void resetUrlOpener() { urlOpener() = nullptr; }

void registerApplicationUrlHandler(const QString& scheme, std::function<void(const QUrl&)> handler) {
    applicationHandlers().insert(normalizedScheme(scheme), std::move(handler));
}

void unregisterApplicationUrlHandler(const QString& scheme) { applicationHandlers().remove(normalizedScheme(scheme)); }

bool openApplicationUrl(const QUrl& url) {
    // This is a copy, so a handler may unregister itself while running.
    const auto handler = applicationHandlers().value(normalizedScheme(url.scheme()));
    if (!handler) {
        qWarning() << "openApplicationUrl: no handler for" << url.toString();
        return false;
    }
    handler(url);
    return true;
}

}  // namespace brimlux::ui
