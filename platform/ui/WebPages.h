// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace brimlux::ui {

/// Opens an http or https page in the user's web browser. Any other scheme
/// (files, scripts, custom ones) is refused with false and a warning: pages
/// are the only thing the screens hand to the outside world.
bool openWebPage(const QUrl& url);

/// Opens the application's page in the desktop's software centre: only
/// "appstream:" links (an application's id) are opened, through the same way
/// as web pages.
bool openStorePage(const QUrl& url);

/// Replaces how pages are opened (tests); resetUrlOpener() restores the desktop's browser.
void setUrlOpener(std::function<bool(const QUrl&)> opener);
void resetUrlOpener();

/// Custom schemes the application handles itself, such as "app-settings:" for
/// its settings page. The scheme is given without the colon, in any case.
void registerApplicationUrlHandler(const QString& scheme, std::function<void(const QUrl&)> handler);
void unregisterApplicationUrlHandler(const QString& scheme);
/// Runs the handler registered for the URL's scheme; false when there is none.
bool openApplicationUrl(const QUrl& url);

}  // namespace brimlux::ui
