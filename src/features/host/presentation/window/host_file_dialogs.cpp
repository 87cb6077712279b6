#include "features/host/presentation/window/host_file_dialogs.h"

#include <QFileDialog>
#include <QPointer>

namespace bruneld {

namespace {

// Non-blocking: open() returns at once, so the GUI thread keeps serving the phone while the
// dialog is up, and no nested event loop runs the screen's code re-entrantly.
class QtFileDialogs final : public HostFileDialogs
{
public:
    void saveFile(QWidget *parent, const QString &title, const QString &defaultName, const QString &filter,
                  Done done) override
    {
        auto *dialog = make(parent, title);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(filter);
        // A name typed without an extension gets the filter's ("x" is saved as x.json), and the
        // question before replacing a file asks about that name.
        if (filter.startsWith(QLatin1String("*.")))
            dialog->setDefaultSuffix(filter.mid(2));
        dialog->selectFile(defaultName);
        run(dialog, parent, std::move(done));
    }

    void openFile(QWidget *parent, const QString &title, const QStringList &filters, Done done) override
    {
        auto *dialog = make(parent, title);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(filters);
        run(dialog, parent, std::move(done));
    }

    void chooseFolder(QWidget *parent, const QString &title, Done done) override
    {
        auto *dialog = make(parent, title);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        run(dialog, parent, std::move(done));
    }

private:
    static QFileDialog *make(QWidget *parent, const QString &title)
    {
        auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    }

    static void run(QFileDialog *dialog, QWidget *parent, Done done)
    {
        QPointer<QWidget> owner = parent;
        const bool hadOwner = parent != nullptr;
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, owner, hadOwner, done](int result) {
            if (hadOwner && !owner)
                return;
            const QStringList files = dialog->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
                done(files.first());
            else
                done(std::nullopt);
        });
        dialog->open();
    }
};

} // namespace

HostFileDialogs &HostFileDialogs::system()
{
    static QtFileDialogs dialogs;
    return dialogs;
}

} // namespace bruneld
