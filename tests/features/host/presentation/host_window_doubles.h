#pragma once

// Test doubles of the host window's system seams: file dialogs that record what was asked and
// answer when the test says, and a URL opener that records the addresses.

#include "features/host/presentation/window/host_file_dialogs.h"
#include "support/recording_url_opener.h"

#include <QPointer>
#include <QWidget>

#include <deque>

namespace bruneld::test {

class RecordingFileDialogs final : public HostFileDialogs
{
public:
    struct Request
    {
        QString kind; // "save", "open", "folder"
        QString title;
        QString defaultName;
        QStringList filters;
        QPointer<QWidget> parent;
        Done done;
    };

    void saveFile(QWidget *parent, const QString &title, const QString &defaultName, const QString &filter,
                  Done done) override
    {
        requests.push_back({"save", title, defaultName, {filter}, parent, std::move(done)});
    }
    void openFile(QWidget *parent, const QString &title, const QStringList &filters, Done done) override
    {
        requests.push_back({"open", title, {}, filters, parent, std::move(done)});
    }
    void chooseFolder(QWidget *parent, const QString &title, Done done) override
    {
        requests.push_back({"folder", title, {}, {}, parent, std::move(done)});
    }

    // Answers the oldest open request as the real dialog would: nothing once its parent is gone.
    void answer(std::optional<QString> path)
    {
        ASSERT_FALSE(requests.empty());
        Request request = std::move(requests.front());
        requests.pop_front();
        if (request.parent)
            request.done(std::move(path));
    }

    std::deque<Request> requests;
};

} // namespace bruneld::test
