#pragma once

// The native file dialogs of the host window behind one seam, so the screens' flows are tested
// with a double that records what was asked and answers when the test says so.
//
// Every call returns at once; `done` runs later on the GUI thread with the chosen path, or with
// nothing when the user cancelled. It is dropped when `parent` is gone by then.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace bruneld {

class HostFileDialogs
{
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~HostFileDialogs() = default;

    // One file to write; `filter` like "*.json".
    virtual void saveFile(QWidget *parent, const QString &title, const QString &defaultName, const QString &filter,
                          Done done) = 0;
    // One existing file; `filters` like {"*.json"}.
    virtual void openFile(QWidget *parent, const QString &title, const QStringList &filters, Done done) = 0;
    virtual void chooseFolder(QWidget *parent, const QString &title, Done done) = 0;

    // QFileDialog, shown window-modal over the parent's window.
    static HostFileDialogs &system();
};

} // namespace bruneld
