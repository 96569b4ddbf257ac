// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

#include "engine/Look.h"
#include "engine/LookStore.h"

class QFileSystemWatcher;
class QTimer;
class QWidget;

namespace brimlux {

/// The person's own looks as the application or anything else changes them:
/// files added from File > Import Looks... or a drop on the window, a look
/// removed from the strip, and the folder changed behind our back (the
/// command line's `looks add` and `looks remove`). Every open editor follows
/// `changed`; an editor opened later reads the folder afresh. Main thread.
class PersonalLooks : public QObject {
    Q_OBJECT
public:
    static PersonalLooks& shared();

    /// The store in the application's data folder.
    static engine::LookStore store() { return engine::LookStore::standard(); }
    /// The person's looks in the strip's order.
    static std::vector<engine::Look> looks();
    /// A stamp of a look's file (size and time): a look added again under
    /// the same name has another.
    static std::string stampOf(const engine::Look& look);
    /// Whether the file's name says it may hold a look (.cube, .png): what the
    /// dialog lists and a drop takes. Its contents are judged on import.
    static bool isLookFile(const QString& path);

    /// Asks for files in a dialog over `parent` and imports them.
    void chooseAndImport(QWidget* parent);
    /// Adds each file as a look, reading them away from the main thread. Then,
    /// on the main thread, `changed` follows when any was added, and a message
    /// over `parent` names each refused file and why.
    void importFiles(const QStringList& files, QWidget* parent);
    /// Asks over `parent` whether to remove `look`, and removes it when the
    /// person agrees; a removal that fails says why.
    void confirmRemoval(const engine::Look& look, QWidget* parent);

signals:
    void changed();
    /// An import has ended: how many looks it added, and one line per refused file.
    void importFinished(int added, const QStringList& refusals);

private:
    PersonalLooks();
    /// Watches the looks' folder, or the folder it will be made in.
    void watchFolder();
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    void showProblem(QWidget* parent, const QString& objectName, const QString& title, const QString& text);
};

}  // namespace brimlux
