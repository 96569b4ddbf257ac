// SPDX-License-Identifier: MIT
#include "editor/PersonalLooks.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "engine/LookFiles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LocalizedString.h"

namespace brimlux {

using foundation::localizedText;

namespace {

/// One line of the refusal message: the file's name, then the reader's reason
/// without the full path it starts with (the name already says which file).
QString refusalLine(const std::string& file, const std::string& error) {
    // With file "/a/b.cube" and error "/a/b.cube: bad size" the line reads "b.cube: bad size". An
    // error that doesn't start with the path is kept whole after the name.
    std::string reason = error;
    const std::string prefix = file + ": ";
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    return QFileInfo(QString::fromStdString(file)).fileName() + QStringLiteral(": ") + QString::fromStdString(reason);
}

}  // namespace

PersonalLooks::PersonalLooks() : watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    // A copy lands as a temporary file renamed into place: one report once
    // the folder has been still for a moment.
    settle_->setSingleShot(true);
    settle_->setInterval(150);
    // The watch is set anew before listeners hear of the change, because the folder may have
    // appeared or gone and the watched path must follow it.
    connect(settle_, &QTimer::timeout, this, [this] {
        watchFolder();
        emit changed();
    });
    // Starting a running timer restarts it, so a burst of changes ends in one timeout, 150 ms
    // after the last of them.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    watchFolder();
}

// Called again after each settled change: it drops the previous watch and then watches at most one
// directory.
void PersonalLooks::watchFolder() {
    const QString folder = QString::fromStdString(store().folder());
    // Qt warns when removePaths gets an empty list, as it would on the first call.
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    // Until the first look makes it, the nearest folder above that exists
    // says when it comes.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // When neither /home/a/x nor /home/a/x/looks exists, /home/a is watched. Once x is made, the
    // report brings the next call here, which then settles one level further down.
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        // The root is its own parent; without this stop the loop would never end.
        if (parent == path) return;
        path = parent;
    }
    watcher_->addPath(path);
}

// Tells one state of a look's file from another by size and modification time in milliseconds,
// such as "2048@1700000000000", without reading the content. Empty for a look that isn't a
// person's own.
std::string PersonalLooks::stampOf(const engine::Look& look) {
    const auto* personal = look.personal();
    if (!personal) return {};
    const QFileInfo file(QString::fromStdString(personal->path));
    return std::to_string(file.size()) + "@" + std::to_string(file.lastModified().toMSecsSinceEpoch());
}

// The first call decides the thread the object and its timer belong to. Since it is never deleted,
// the background import can hold a plain `this`.
PersonalLooks& PersonalLooks::shared() {
    static PersonalLooks* looks = new PersonalLooks;  // lives as long as the application
    return *looks;
}

std::vector<engine::Look> PersonalLooks::looks() {
    std::vector<engine::Look> looks;
    for (engine::PersonalLook& look : store().list()) looks.emplace_back(std::move(look));
    return looks;
}

// Judges by the last suffix alone, in either case: "film.v2.CUBE" passes. The content is checked
// only when the file is imported.
bool PersonalLooks::isLookFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("cube") || suffix == QLatin1String("png");
}

void PersonalLooks::chooseAndImport(QWidget* parent) {
    const QString filter = localizedText("Looks.FileFilter", "File dialog filter of look files; %1 is the patterns")
                               .arg(QStringLiteral("*.cube *.CUBE *.png *.PNG"));
    const QStringList files = QFileDialog::getOpenFileNames(
        parent, localizedText("Looks.ImportTitle", "Title of the file dialog that imports looks"), QString(), filter);
    // A cancelled dialog gives an empty list, and then no import starts and importFinished isn't
    // emitted.
    if (!files.isEmpty()) importFiles(files, parent);
}

// Returns at once; the outcome comes later on the main queue. One refused file doesn't stop the
// others: of three files with one refused, `changed` goes out once, one message lists the refusal,
// and importFinished reports 2 added.
void PersonalLooks::importFiles(const QStringList& files, QWidget* parent) {
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(file.toStdString());
    // The window may be closed while the files are read; the pointer is then null and the message
    // appears without a parent.
    QPointer<QWidget> window(parent ? parent->window() : nullptr);
    // A large table takes a while to read and check: never on the main thread.
    dispatch::globalQueue(dispatch::QoS::userInitiated).async([this, paths = std::move(paths), window] {
        // The class name is needed: a bare store() here would mean the variable being declared.
        const engine::LookStore store = PersonalLooks::store();
        int added = 0;
        QStringList refusals;
        for (const std::string& path : paths) {
            // Named by the file, as the command line does without --name.
            auto look = engine::addLook(store, path, engine::LookStore::defaultName(path));
            if (look)
                ++added;
            else
                refusals << refusalLine(path, look.error());
        }
        dispatch::mainQueue().async([this, added, refusals, window] {
            if (added > 0) emit changed();
            // The message doesn't block, so importFinished goes out while it is still open.
            if (!refusals.isEmpty())
                showProblem(window, QStringLiteral("lookImportRefusals"),
                            localizedText("Looks.NotImported.Title", "Title of the message about look files that were refused"),
                            localizedText("Looks.NotImported.Message",
                                          "Message about refused look files; a list of 'file: reason' lines follows") +
                                QStringLiteral("\n\n") + refusals.join(QLatin1Char('\n')));
            emit importFinished(added, refusals);
        });
    });
}

void PersonalLooks::confirmRemoval(const engine::Look& look, QWidget* parent) {
    const engine::PersonalLook* personal = look.personal();
    if (!personal) return;  // the built-in looks stay
    auto* box = new QMessageBox(parent ? parent->window() : nullptr);
    box->setObjectName(QStringLiteral("lookRemovalQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    const QString name = QString::fromStdString(personal->name);
    box->setWindowTitle(localizedText("Looks.Remove.Title", "Title of the dialog that asks before a look is removed"));
    box->setText(localizedText("Looks.Remove.Question", "Asks whether to remove a look; %1 is its name").arg(name));
    box->setInformativeText(
        localizedText("Looks.Remove.Detail", "Says that removing a look keeps the file it was imported from"));
    QPushButton* remove =
        box->addButton(localizedText("Looks.Remove.Confirm", "Button that removes the look"), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box->addButton(localizedText("Looks.Remove.Cancel", "Button that keeps the look"), QMessageBox::RejectRole);
    // A stray Return keeps the look.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QPointer<QWidget> window(parent ? parent->window() : nullptr);
    // The look is copied because the answer comes after this method has returned, when the
    // caller's reference may be gone.
    connect(box, &QMessageBox::buttonClicked, this, [this, box, remove, window, look = *personal](QAbstractButton* button) {
        box->close();
        // Cancel and Escape both end here, with nothing removed and no signal.
        if (button != remove) return;
        const engine::LookStore store = PersonalLooks::store();
        // By name, and only while the name still means this copy.
        const auto current = store.find(look.name);
        // If the look was removed and another imported under the same name with a different path,
        // the paths differ and the new one is kept; the person gets the failure message instead.
        const Status removed = current && current->path == look.path
                                   ? store.remove(look.name)
                                   : Status::failure("'" + look.name + "' is no longer among the looks");
        if (!removed)
            showProblem(window, QStringLiteral("lookRemovalProblem"),
                        localizedText("Looks.NotRemoved.Title", "Title of the message that a look could not be removed"),
                        QString::fromStdString(removed.error()));
        // Also after a failure: the folder may have changed under us.
        emit changed();
    });
    box->open();
}

void PersonalLooks::showProblem(QWidget* parent, const QString& objectName, const QString& title, const QString& text) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks the parent's window, so without a parent the whole application is
    // blocked instead.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

}  // namespace brimlux
