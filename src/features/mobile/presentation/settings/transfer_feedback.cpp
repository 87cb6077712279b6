/*
 * Sends picked media or clipboard text to the host and reports on it in the message bar. Each
 * public send method checks the connection, obtains the content and wraps the upload in a
 * SendStep, which sendWithFeedback runs between a "preparing" message and a result message.
 * Pickers and uploads can outlast this object, so their callbacks and coroutines hold a QPointer
 * and test it before touching members. m_visit counts how often the tab was left; a coroutine
 * remembers the count it started with and falls silent once it differs.
 */
#include "features/mobile/presentation/settings/transfer_feedback.h"

#include "app/app_strings.h"
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "platform/phone/phone_services.h"
#include "shared/media/media_file_types.h"
#include "shared/runtime/detached_task.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QFile>
#include <QFileInfo>

namespace bruneld {

namespace {

constexpr char kTag[] = "Mobile";

// Plain coroutines, not lambdas: their frames hold copies of everything they use. The scope
// outlives the screens; it finds no uploads once the phone state is gone.
QCoro::Task<TransferResult> uploadFile(const AppStateScope *scope, QString path, std::string name,
                                       std::string mediaType, TransferProgressCallback onProgress)
{
    // A missing upload control becomes a failed result, so sendWithFeedback reports it like any
    // other failed upload.
    MobileUploadControl *mobile = scope->mobileUploads();
    if (!mobile)
        co_return TransferResult{.success = false, .message = "Host is not connected"};
    QCoro::Task<TransferResult> upload =
        mobile->sendFileAt(std::move(path), std::move(name), std::move(mediaType), std::move(onProgress));
    co_return co_await std::move(upload);
}

QCoro::Task<TransferResult> uploadClipboard(const AppStateScope *scope, std::string text,
                                            TransferProgressCallback onProgress)
{
    MobileUploadControl *mobile = scope->mobileUploads();
    if (!mobile)
        co_return TransferResult{.success = false, .message = "Host is not connected"};
    QCoro::Task<TransferResult> upload = mobile->sendClipboard(std::move(text), std::move(onProgress));
    co_return co_await std::move(upload);
}

} // namespace

// As a child of the anchor this object is deleted with it. The scope is kept by reference and must
// live longer.
TransferFeedback::TransferFeedback(AppStateScope &scope, QWidget *anchor)
    : QObject(anchor)
    , m_scope(scope)
    , m_anchor(anchor)
{
}

void TransferFeedback::setShown(bool shown)
{
    // A repeated call with the same state must not count as leaving the tab.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown) {
        // An upload begun in visit 0 sees m_visit at 1 after the tab is left. Coming back sets
        // m_shown again, but 0 still differs from 1, so the old upload stays silent.
        ++m_visit;
        m_announcements.clear();
    }
}

void TransferFeedback::showMessage(const QString &text, std::chrono::milliseconds duration, bool error)
{
    if (!m_anchor)
        return;
    PhoneMessageBar::removeCurrent(m_anchor);
    PhoneMessageBar::show(m_anchor, text, {.duration = duration, .error = error}, m_scope.timers());
}

bool TransferFeedback::ensureConnected()
{
    // A missing reading counts as not connected.
    const MobileReading *mobile = m_scope.mobileReading();
    if (mobile && mobile->status() == ConnectionStatus::connected)
        return true;
    showMessage(notConnectedForTransferText(AppStrings::of(m_scope)), resultDuration, true);
    return false;
}

// Writes path and size only when it returns true. On failure it has already told the user, so
// callers just return or move on.
bool TransferFeedback::readable(const PickedMedia &picked, QString &path, std::int64_t &size)
{
    if (picked.path) {
        const QFileInfo info(*picked.path);
        // Opening the file tests the actual access; the probe closes itself when it goes out of
        // scope.
        QFile probe(*picked.path);
        // Only a regular file the phone may open: a folder or a device would never upload.
        if (info.isFile() && probe.open(QIODevice::ReadOnly)) {
            path = *picked.path;
            size = info.size();
            return true;
        }
    }
    showMessage(couldNotReadText(picked.name, AppStrings::of(m_scope)), resultDuration, true);
    return false;
}

void TransferFeedback::sendImage()
{
    if (!ensureConnected())
        return;
    // The picker answers later, perhaps after this object is gone, hence the guarded pointer.
    // Without a picker service nothing happens.
    if (MediaPicker *picker = m_scope.phoneServices().mediaPicker)
        picker->pickImage(m_anchor, [self = QPointer(this)](std::optional<PickedMedia> picked) {
            if (self)
                self->sendPicked(std::move(picked), "image");
        });
}

void TransferFeedback::sendVideo()
{
    if (!ensureConnected())
        return;
    if (MediaPicker *picker = m_scope.phoneServices().mediaPicker)
        picker->pickVideo(m_anchor, [self = QPointer(this)](std::optional<PickedMedia> picked) {
            if (self)
                self->sendPicked(std::move(picked), "video");
        });
}

void TransferFeedback::sendPicked(std::optional<PickedMedia> picked, const char *mediaType)
{
    if (!picked)
        return; // cancelled: nothing to say
    QString path;
    std::int64_t size = 0;
    if (!readable(*picked, path, size))
        return;
    // The upload control may have gone while the picker was open.
    if (!m_scope.mobileUploads())
        return;
    const std::string name = picked->name.toStdString();
    // The step captures copies and the scope's address, not this object, so a running upload does
    // not depend on the feedback object.
    SendStep step = [scope = &m_scope, path, name, type = std::string(mediaType)](TransferProgressCallback onProgress) {
        return uploadFile(scope, path, name, type, std::move(onProgress));
    };
    startDetached(sendWithFeedback(size, picked->name, std::move(step), std::nullopt), kTag);
}

void TransferFeedback::sendMediaFiles()
{
    if (!ensureConnected())
        return;
    if (MediaPicker *picker = m_scope.phoneServices().mediaPicker)
        picker->pickMediaFiles(m_anchor, [self = QPointer(this)](std::vector<PickedMedia> picked) {
            // An empty selection starts nothing.
            if (self && !picked.empty())
                startDetached(self->sendBatch(std::move(picked)), kTag);
        });
}

// Sends one file at a time: each upload ends, well or badly, before the next begins, and a failure
// does not stop the batch. The frame owns the list, so references into it stay valid across the
// await.
QCoro::Task<void> TransferFeedback::sendBatch(std::vector<PickedMedia> files)
{
    // The object can be deleted during an await. The loop therefore tests self first on each
    // round, before stillShown reads any member.
    QPointer self(this);
    const std::uint64_t visit = m_visit;
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        // The tab was left (or is gone): the rest of the batch is not sent.
        if (!self || !stillShown(visit))
            co_return;
        const PickedMedia &file = files[std::size_t(i)];
        QString path;
        std::int64_t size = 0;
        // A skipped file keeps its number: with the second of three unreadable, the others go out
        // with index 1 and 3 of a total of 3.
        if (!readable(file, path, size))
            continue;
        if (!m_scope.mobileUploads())
            co_return;
        const std::string name = file.name.toStdString();
        const std::string type = mediaTypeForFileName(file.name).toStdString();
        SendStep step = [scope = &m_scope, path, name, type](TransferProgressCallback onProgress) {
            return uploadFile(scope, path, name, type, std::move(onProgress));
        };
        // Made beforehand, not inside the await: the batch is a braced record (docs/coroutines.md).
        QCoro::Task<void> sending = sendWithFeedback(size, file.name, std::move(step), Batch{i + 1, total});
        co_await std::move(sending);
    }
}

void TransferFeedback::sendClipboard()
{
    if (!ensureConnected())
        return;
    const Clipboard *clipboard = m_scope.phoneServices().clipboard;
    // A missing clipboard service reads as empty text and gets the same message as an empty
    // clipboard.
    const QString text = clipboard ? clipboard->text() : QString();
    const AppStrings strings = AppStrings::of(m_scope);
    if (text.isEmpty()) {
        showMessage(strings.t(QStringLiteral("Clipboard is empty"), QStringLiteral("クリップボードは空です")),
                    resultDuration);
        return;
    }
    if (!m_scope.mobileUploads())
        return;
    std::string utf8 = text.toStdString();
    // The size is counted in UTF-8 bytes, not characters: "あ" counts as 3.
    const auto size = std::int64_t(utf8.size());
    SendStep step = [scope = &m_scope, utf8 = std::move(utf8)](TransferProgressCallback onProgress) {
        return uploadClipboard(scope, utf8, std::move(onProgress));
    };
    startDetached(sendWithFeedback(size,
                                   strings.t(QStringLiteral("clipboard text"), QStringLiteral("クリップボード文字列")),
                                   std::move(step), std::nullopt),
                  kTag);
}

QCoro::Task<void> TransferFeedback::sendWithFeedback(std::int64_t bytes, QString label, SendStep step,
                                                     std::optional<Batch> batch)
{
    // This object may be gone when the upload ends; the guard says so.
    QPointer self(this);
    const std::uint64_t visit = m_visit;
    const QString prefix = batch ? batchPrefix(batch->index, batch->total) : QString();
    // Shown before the step is called, so that it cannot cover a progress message from the upload.
    showMessage(preparingText(prefix, label, bytes, AppStrings::of(m_scope)), progressDuration);
    // Carries its own guard and visit number, because progress can arrive after the tab was left
    // or this object deleted.
    TransferProgressCallback onProgress = [self, visit, prefix](const TransferProgress &progress) {
        if (self && self->stillShown(visit))
            self->showProgress(progress, prefix);
    };
    QCoro::Task<TransferResult> upload = step(std::move(onProgress));
    const TransferResult result = co_await std::move(upload);
    // Past this await, self must be tested before any member is used. After the tab was left,
    // neither success nor failure is shown.
    if (!self || !stillShown(visit))
        co_return;
    m_announcements.forget(result.transferId);
    const AppStrings strings = AppStrings::of(m_scope);
    if (result.success)
        showMessage(sentText(prefix, label, strings), resultDuration);
    else
        showMessage(sendFailedText(prefix, QString::fromStdString(result.message), strings), resultDuration, true);
}

void TransferFeedback::showProgress(const TransferProgress &progress, const QString &prefix)
{
    // Progress for which no text comes back leaves the message bar as it is.
    if (const std::optional<QString> text = m_announcements.announce(progress, prefix, AppStrings::of(m_scope)))
        showMessage(*text, progressDuration);
}

} // namespace bruneld
