/*
 * Offers desktop file dialogs as media pickers and shrinks wide pictures before they are handed
 * on. Each pick method makes a dialog, gives run() a callback and returns; when the dialog
 * finishes, that callback turns the chosen paths into PickedMedia. Single images take one more
 * step through deliverFitted, which has fitPickedImage work off the GUI thread. Videos and
 * multiple picks keep their original paths. Scaled copies share one temporary folder owned by the
 * picker.
 */
#include "platform/phone/media_picker.h"

#include "shared/media/media_file_types.h"
#include "shared/off_thread.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace bruneld {

QString fitPickedImage(const QString &path, const QString &folder)
{
    QImageReader reader(path);
    // Applies the stored orientation while reading, so the width tested after read() is the width
    // as seen. reader.size() below still reports the size before turning.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return path;
    // Without decoding: small enough whichever way the picture is turned.
    const QSize stored = reader.size();
    // The longer side is tested because a turn may swap the two. A stored 1080x4000 goes on to
    // decoding, since turned it would be 4000 wide; if it is not turned, the width check after
    // read() returns the original.
    if (stored.isValid() && std::max(stored.width(), stored.height()) <= MediaPicker::maxImageWidth)
        return path;
    // One frame of an animation would lose the rest.
    if (reader.supportsAnimation() && reader.imageCount() > 1)
        return path;
    // Qt can read formats it cannot write; such a picture keeps its original file, as the copy
    // must stay in the same format.
    if (!QImageWriter::supportedImageFormats().contains(format))
        return path;
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= MediaPicker::maxImageWidth)
        return path;
    // The height follows in proportion: 4000x3000 becomes 1920x1440.
    const QImage scaled = image.scaledToWidth(MediaPicker::maxImageWidth, Qt::SmoothTransformation);

    // Qt replaces the XXXXXX with a unique part, so several picks can share the folder. The
    // original suffix is kept because the copy has the same format.
    QTemporaryFile file(folder + QStringLiteral("/picked-XXXXXX.") + QFileInfo(path).suffix().toLower());
    // The file must outlive this object, which goes at return while the caller still needs the
    // path.
    file.setAutoRemove(false);
    if (!file.open())
        return path;
    QImageWriter writer(&file, format);
    if (format == "jpeg" || format == "jpg" || format == "webp")
        writer.setQuality(MediaPicker::imageQuality);
    if (!writer.write(scaled)) {
        // With auto-removal off, a partly written copy has to be deleted here.
        file.remove();
        return path;
    }
    return file.fileName();
}

namespace {

// Non-blocking: open() returns at once, so the GUI thread keeps serving the session while the
// dialog is up.
class PcMediaPicker final : public MediaPicker
{
public:
    void pickImage(QWidget *parent, OnePicked done) override
    {
        QFileDialog *dialog = make(parent, QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Images (%1)").arg(fileDialogPatterns(imageFileSuffixes())));
        run(dialog, parent,
            [this, done = std::move(done), owner = QPointer<QWidget>(parent),
             hadOwner = parent != nullptr](const QStringList &files) {
                if (files.isEmpty()) {
                    done(std::nullopt);
                    return;
                }
                deliverFitted(files.first(), owner, hadOwner, done);
            });
    }

    void pickVideo(QWidget *parent, OnePicked done) override
    {
        QFileDialog *dialog = make(parent, QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Videos (%1)").arg(fileDialogPatterns(videoFileSuffixes())));
        run(dialog, parent, [done = std::move(done)](const QStringList &files) {
            if (files.isEmpty())
                done(std::nullopt);
            else
                done(PickedMedia{.name = QFileInfo(files.first()).fileName(), .path = files.first()});
        });
    }

    void pickMediaFiles(QWidget *parent, ManyPicked done) override
    {
        QFileDialog *dialog = make(parent, QFileDialog::ExistingFiles);
        dialog->setNameFilter(
            QStringLiteral("Images and videos (%1 %2)")
                .arg(fileDialogPatterns(imageFileSuffixes()), fileDialogPatterns(videoFileSuffixes())));
        run(dialog, parent, [done = std::move(done)](const QStringList &files) {
            std::vector<PickedMedia> picked;
            for (const QString &file : files)
                picked.push_back({.name = QFileInfo(file).fileName(), .path = file});
            // A cancelled dialog leaves the list empty, so the callback still runs, with an empty
            // vector.
            done(std::move(picked));
        });
    }

private:
    static QFileDialog *make(QWidget *parent, QFileDialog::FileMode mode)
    {
        auto *dialog = new QFileDialog(parent ? parent->window() : nullptr);
        // The dialog deletes itself once closed; with a null parent nothing else would own it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(mode);
        return dialog;
    }

    // Connects before opening, then reports the result once through `chosen`: the selected files
    // on acceptance, an empty list on cancel.
    static void run(QFileDialog *dialog, QWidget *parent, std::function<void(const QStringList &)> chosen)
    {
        // The QPointer turns null when the parent is destroyed. hadOwner tells that case, where
        // the answer is dropped, from a call made without a parent, which is still answered.
        QPointer<QWidget> owner = parent;
        const bool hadOwner = parent != nullptr;
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, owner, hadOwner, chosen](int result) {
            if (hadOwner && !owner)
                return;
            QStringList files;
            if (result == QDialog::Accepted)
                for (const QString &file : dialog->selectedFiles())
                    if (!file.isEmpty())
                        files << file;
            chosen(files);
        });
        dialog->open();
    }

    // Scaled pictures live until the run ends.
    QString scaledFolder()
    {
        if (!m_scaled)
            m_scaled = std::make_unique<QTemporaryDir>();
        return m_scaled->isValid() ? m_scaled->path() : QString();
    }

    void deliverFitted(const QString &path, QPointer<QWidget> owner, bool hadOwner, const OnePicked &done)
    {
        // Taken from the picked path, so the receiver sees the user's file name and not the
        // temporary one.
        const QString name = QFileInfo(path).fileName();
        const QString folder = scaledFolder();
        // With nowhere to write a copy, the original is delivered unscaled.
        if (folder.isEmpty()) {
            done(PickedMedia{.name = name, .path = path});
            return;
        }
        // A picker opened over a window answers only while that window lives.
        QObject *context = hadOwner ? static_cast<QObject *>(owner.data()) : QCoreApplication::instance();
        offThreadThen(
            context, [path, folder] { return fitPickedImage(path, folder); },
            [name, done](QString fitted) { done(PickedMedia{.name = name, .path = std::move(fitted)}); }, "Mobile");
    }

    std::unique_ptr<QTemporaryDir> m_scaled;
};

} // namespace

MediaPicker &MediaPicker::desktop()
{
    // Lives until the program ends, so the `this` captured by pending dialogs stays valid; its
    // destruction removes the folder with the scaled copies.
    static PcMediaPicker picker;
    return picker;
}

} // namespace bruneld
