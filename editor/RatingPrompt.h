// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

#include <functional>

class QMessageBox;
class QWidget;

namespace brimlux {

/// The application's page in the desktop's software centre.
QUrl storePageUrl();

/// Asks, in a small dialog of our own over `parent`, whether the person would
/// rate the application; yes opens its page in the software centre. Returns
/// at once: the dialog is window-modal and deletes itself.
void requestReview(QWidget* parent);

/// The dialog requestReview shows, not yet open: "Not now" is its default
/// and its Escape, so a key meant for something else never rates.
QMessageBox* makeReviewPrompt(QWidget* parent);

/// The dialog's answer in tests: called in place of showing the dialog, true
/// meaning "rate". Empty restores the dialog.
void setReviewAnswerForTesting(std::function<bool()> answer);

}  // namespace brimlux
