/*
 * Sends bytes or a file to the host over the data channel as a start message, Base64 chunks and a
 * complete message, then waits for the host's final status. The public senders wrap their source
 * in an UploadContent and meet in send, which runs announce, sendChunks and awaitConfirmation in
 * that order. m_transfers keeps the progress of each id, and m_pending the open result of each
 * upload on its way. handleStatus and failPending resolve those results from outside, so after a
 * wait the coroutines check whether this object still exists and whether the upload has already
 * ended.
 */
#include "state/mobile/mobile_uploads.h"

#include "domain/epoch_time.h"
#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/log_tags.h"
#include "state/mobile/phone_peer_session.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace bruneld {

namespace {

// Each only ends as this message says; the host's own failures carry its words.
constexpr const char *kNotConnected = "Host is not connected";
constexpr const char *kLostBeforeStart = "Host disconnected before transfer started";
constexpr const char *kLostDuring = "Host disconnected during transfer";
constexpr const char *kLostBeforeConfirmation = "Host disconnected before completion was confirmed";
constexpr const char *kTimedOut = "Timed out waiting for host confirmation";
constexpr const char *kDisconnected = "Host disconnected";

// Reads 12 and "12" alike. Nothing comes back for an absent or unreadable value, so the caller can
// fall back to an earlier figure.
std::optional<std::int64_t> integerFromText(const Json &body, std::string_view key)
{
    const std::optional<std::string> text = readText(body, key, Trim::yes);
    return text ? parseDecimalInteger(*text) : std::nullopt;
}

} // namespace

// Where an upload's bytes come from: memory, or a file read as the chunks go out.
class UploadContent
{
public:
    virtual ~UploadContent() = default;
    // Read once, when the upload begins: the announced totals and the length of the last chunk
    // follow from it, so it must stay the same afterwards.
    virtual std::int64_t size() const = 0;
    // The next `length` bytes; nothing when they cannot be read.
    virtual std::optional<QByteArray> next(std::int64_t length) = 0;
};

namespace {

class MemoryContent final : public UploadContent
{
public:
    explicit MemoryContent(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    std::int64_t size() const override { return m_bytes.size(); }
    std::optional<QByteArray> next(std::int64_t length) override
    {
        // mid gives what remains when fewer than `length` bytes are left, so a memory source never
        // reports a read failure.
        QByteArray piece = m_bytes.mid(m_offset, length);
        m_offset += piece.size();
        return piece;
    }

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

// open must have returned true before size or next is used. The file is read from front to back
// one piece at a time, so a large one is never held in memory whole.
class FileContent final : public UploadContent
{
public:
    explicit FileContent(const QString &path) : m_file(path) {}
    // Only regular files: a FIFO or a device would never end.
    bool open()
    {
        const QFileInfo info(m_file.fileName());
        if (!info.isFile() || !m_file.open(QIODevice::ReadOnly))
            return false;
        // Fixed here: bytes appended later are not sent, and a file that shrinks makes next fail.
        m_size = m_file.size();
        return true;
    }
    std::int64_t size() const override { return m_size; }
    std::optional<QByteArray> next(std::int64_t length) override
    {
        QByteArray piece = m_file.read(length);
        if (piece.size() != length)
            return std::nullopt; // shorter than the size it had when the upload began
        return piece;
    }

private:
    QFile m_file;
    std::int64_t m_size = 0;
};

} // namespace

MobileUploads::MobileUploads(TimerSource &timers, CurrentPeer peer, IsConnected connected,
                             std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_peer(std::move(peer))
    , m_connected(std::move(connected))
    , m_changed(std::move(changed))
{
}

MobileUploads::~MobileUploads() = default;

// Asks for the peer anew at each call, since the session can drop or replace it during a wait.
bool MobileUploads::channelOpen() const
{
    PhonePeerSession *peer = m_peer();
    return peer && peer->isOpen();
}

// False both without a peer and when the peer refuses the message; the upload steps take either as
// a lost link.
bool MobileUploads::sendData(DataMessageType type, Json body)
{
    PhonePeerSession *peer = m_peer();
    return peer && peer->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

QCoro::Task<TransferResult> MobileUploads::sendClipboard(std::string text, TransferProgressCallback onProgress)
{
    // This is no coroutine: it returns send's task. The text is copied into a QByteArray first, so
    // nothing refers to the parameter once this returns.
    return send(std::make_unique<MemoryContent>(QByteArray::fromStdString(text)), "clipboard.txt", "text",
                std::move(onProgress));
}

QCoro::Task<TransferResult> MobileUploads::sendBytes(QByteArray bytes, std::string fileName, std::string mediaType,
                                                     TransferProgressCallback onProgress)
{
    return send(std::make_unique<MemoryContent>(std::move(bytes)), std::move(fileName), std::move(mediaType),
                std::move(onProgress));
}

QCoro::Task<TransferResult> MobileUploads::sendFileAt(QString path, std::string fileName, std::string mediaType,
                                                      TransferProgressCallback onProgress)
{
    auto content = std::make_unique<FileContent>(path);
    if (!content->open()) {
        const std::string message = "Could not read " + fileName;
        // The failure gets an id of its own and is published like any other, though the host never
        // hears of this upload.
        TransferProgress progress{.transferId = newTransferId(), .fileName = fileName, .mediaType = mediaType};
        co_return fail(std::move(progress), message, 0, onProgress);
    }
    co_return co_await send(std::move(content), std::move(fileName), std::move(mediaType), std::move(onProgress));
}

std::string MobileUploads::newTransferId() const
{
    // Time-based as the host expects; two uploads in one microsecond still get their own id.
    std::int64_t micros = toEpochMs(m_timers.now()) * 1000;
    std::string id = "tx-" + std::to_string(micros);
    // The clock gives milliseconds, so uploads begun in the same one start from the same number:
    // at millisecond 5, with tx-5000 and tx-5001 taken, the next becomes tx-5002.
    while (m_transfers.count(id) || m_pending.count(id))
        id = "tx-" + std::to_string(++micros);
    return id;
}

void MobileUploads::publish(const TransferProgress &progress, const TransferProgressCallback &onProgress)
{
    // Stored before the callbacks run, so one that looks at the transfers already finds this
    // progress.
    m_transfers[progress.transferId] = progress;
    if (onProgress)
        onProgress(progress);
    if (m_changed)
        m_changed();
}

// Leaves m_pending alone: an upload already registered there must end through giveUp, which
// removes it first.
TransferResult MobileUploads::fail(TransferProgress progress, std::string message, std::int64_t sentBytes,
                                   const TransferProgressCallback &onProgress)
{
    progress.status = TransferProgressStatus::failed;
    progress.sentBytes = sentBytes;
    progress.message = message;
    publish(progress, onProgress);
    logLine(kMobileTag, "Upload " + progress.transferId + " failed: " + message);
    return {.transferId = progress.transferId, .success = false, .message = std::move(message)};
}

// One upload on its way: what its steps share.
struct MobileUploads::Upload
{
    std::string id;
    std::string fileName;
    std::int64_t total = 0;
    std::int64_t chunks = 0;
    // The steps' own working copy, written to m_transfers by publish. What handleStatus learns
    // goes to m_transfers directly and not here.
    TransferProgress progress{};
    TransferProgressCallback onProgress{};
    // Resolved by the host's final status (handleStatus) or the session's end (failPending).
    Completion<TransferResult> result{};
};

// How far the chunks got.
struct MobileUploads::ChunksSent
{
    std::int64_t offset = 0; // bytes sent
    std::int64_t index = 0;  // chunks sent
    bool readFailed = false;
    bool uploadsGone = false; // this object was deleted meanwhile
};

QCoro::Task<TransferResult> MobileUploads::send(std::unique_ptr<UploadContent> content, std::string fileName,
                                                std::string mediaType, TransferProgressCallback onProgress)
{
    const QPointer<MobileUploads> self(this);
    Upload upload{.id = newTransferId(), .fileName = fileName, .total = content->size()};
    upload.chunks = transferChunkCount(upload.total);
    upload.progress = {
        .transferId = upload.id, .fileName = fileName, .mediaType = mediaType, .totalBytes = upload.total};
    upload.onProgress = std::move(onProgress);

    // Nothing is in m_pending yet, so fail is enough here; the later exits use giveUp or erase the
    // entry themselves.
    if (!m_connected() || !channelOpen())
        co_return fail(upload.progress, kNotConnected, 0, upload.onProgress);
    // Registered before the start message, so a final status finds its result, and before the
    // first wait, so no other upload can be given this id. The map's copy and upload.result stand
    // for the same completion.
    m_pending.emplace(upload.id, upload.result);
    if (!announce(upload))
        co_return giveUp(upload, kLostBeforeStart, 0);

    // sendChunks works on references to upload and *content, which live in this coroutine's frame,
    // so it has to finish before this coroutine returns.
    QCoro::Task<ChunksSent> sending = sendChunks(upload, *content);
    const ChunksSent sent = co_await sending;
    // The members are gone with the object, so the result is made from the local upload alone.
    if (sent.uploadsGone)
        co_return TransferResult{.transferId = upload.id, .success = false, .message = kDisconnected};
    // Tested before the chunk count, because an upload the host ended early also has chunks left
    // over and would be reported as a lost link. Calling giveUp here would overwrite the status
    // already stored.
    if (upload.result.isDone()) { // the host ended it (its status is already in transfers)
        m_pending.erase(upload.id);
        co_return co_await upload.result;
    }
    if (sent.readFailed) {
        // The host drops a partial file when the byte count falls short.
        sendData(DataMessageType::transferComplete, Json{{"transferId", upload.id}});
        co_return giveUp(upload, "Could not read " + upload.fileName, sent.offset);
    }
    // What remains is a missing peer, a closed channel or a refused message. sent.offset counts
    // only the bytes of chunks that were handed over.
    if (sent.index < upload.chunks)
        co_return giveUp(upload, kLostDuring, sent.offset);

    QCoro::Task<TransferResult> confirming = awaitConfirmation(upload);
    co_return co_await confirming;
}

TransferResult MobileUploads::giveUp(Upload &upload, std::string message, std::int64_t sentBytes)
{
    // Removed before fail publishes, so callbacks run when the upload is no longer pending.
    m_pending.erase(upload.id);
    return fail(upload.progress, std::move(message), sentBytes, upload.onProgress);
}

bool MobileUploads::announce(Upload &upload)
{
    // Published before the start message goes out, so the upload is listed even when that message
    // cannot be sent.
    upload.progress.status = TransferProgressStatus::queued;
    upload.progress.message = "Preparing transfer";
    publish(upload.progress, upload.onProgress);
    logLine(kMobileTag, "Upload " + upload.id + ": " + upload.fileName + " (" + std::to_string(upload.total)
                            + " bytes, " + std::to_string(upload.chunks) + " chunks)");
    return sendData(DataMessageType::transferStart, Json{{"transferId", upload.id},
                                                         {"fileName", upload.fileName},
                                                         {"mediaType", upload.progress.mediaType},
                                                         {"totalBytes", upload.total},
                                                         {"totalChunks", upload.chunks}});
}

QCoro::Task<MobileUploads::ChunksSent> MobileUploads::sendChunks(Upload &upload, UploadContent &content)
{
    const QPointer<MobileUploads> self(this);
    ChunksSent sent;
    for (; sent.index < upload.chunks; ++sent.index) {
        // Fetched again for each chunk and not used after the wait below, during which the session
        // may have dropped it.
        PhonePeerSession *peer = m_peer();
        if (!peer || !peer->isOpen())
            break;
        // Holds at most the limit plus one chunk, whatever the size of the upload.
        const bool room = co_await peer->waitForQueuedAtMost(transferQueueLimitBytes);
        // Has to be the first test after the wait: if this object was deleted, touching a member
        // would be undefined behaviour. The local `sent` can still be returned.
        if (!self) {
            sent.uploadsGone = true;
            co_return sent;
        }
        if (upload.result.isDone())
            break; // the host ended it
        // The channel may have closed while this waited, so it is asked again before more content
        // is read.
        if (!room || !channelOpen())
            break;
        // The last chunk is cut to what is left: with chunks of 10 bytes and a total of 25, the
        // ends are 10, 20 and 25, and the last piece has 5 bytes.
        const std::int64_t end = std::min(sent.offset + transferChunkBytes, upload.total);
        const std::optional<QByteArray> bytes = content.next(end - sent.offset);
        if (!bytes) {
            sent.readFailed = true;
            break;
        }
        // Each chunk is encoded by itself, so it can be decoded without its neighbours; the text
        // is about a third longer than the bytes.
        if (!sendData(DataMessageType::transferChunk, Json{{"transferId", upload.id},
                                                           {"index", sent.index},
                                                           {"totalChunks", upload.chunks},
                                                           {"data", bytes->toBase64().toStdString()}}))
            break;
        upload.progress.status = TransferProgressStatus::sending;
        // Counts bytes handed to the channel, not bytes the host has confirmed.
        upload.progress.sentBytes = end;
        upload.progress.message = "Sending";
        publish(upload.progress, upload.onProgress);
        sent.offset = end;
        // Lets the rest of the UI loop run between bursts.
        if (sent.index % 8 == 7) {
            // Reached after indexes 7, 15, 23 and so on, once per eight chunks. The object can be
            // deleted during this sleep too, hence the second test of self.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (!self) {
                sent.uploadsGone = true;
                co_return sent;
            }
        }
    }
    co_return sent;
}

QCoro::Task<TransferResult> MobileUploads::awaitConfirmation(Upload &upload)
{
    const QPointer<MobileUploads> self(this);
    upload.progress.status = TransferProgressStatus::processing;
    upload.progress.sentBytes = upload.total;
    upload.progress.message = "Saving";
    publish(upload.progress, upload.onProgress);
    if (!sendData(DataMessageType::transferComplete, Json{{"transferId", upload.id}}))
        co_return giveUp(upload, kLostBeforeConfirmation, upload.total);

    bool timedOut = false;
    // The time allowed depends on the upload's size. The handle is a local, so the timer lasts no
    // longer than this coroutine.
    const std::unique_ptr<TimerHandle> timeout = m_timers.singleShot(
        transferConfirmationTimeout(upload.total), [this, result = upload.result, id = upload.id, &timedOut] {
            // Resumed from a later event: this timer's handle ends with the coroutine.
            QMetaObject::invokeMethod(
                this,
                [result, id, &timedOut] {
                    // Must come before timedOut is touched: the host's answer can arrive between
                    // the timer firing and this queued call, and timedOut lives in the coroutine's
                    // frame, which may be gone by then.
                    if (result.isDone())
                        return;
                    // Set before resolve, which may resume the waiting coroutine, where the flag
                    // is read.
                    timedOut = true;
                    result.resolve({.transferId = id, .success = false, .message = kTimedOut});
                },
                Qt::QueuedConnection);
        });
    // Ends in one of three ways: a final status in handleStatus, the session's end in failPending,
    // or the timeout above.
    TransferResult outcome = co_await upload.result;
    if (!self)
        co_return outcome;
    // The other two ways have already stored the status and removed the pending entry; after a
    // timeout that is done here. The empty callback means the sender's own progress callback is
    // not called, and it learns of the timeout from the result.
    if (timedOut) {
        m_pending.erase(upload.id);
        upload.progress.status = TransferProgressStatus::failed;
        upload.progress.message = kTimedOut;
        publish(upload.progress, {});
        logLine(kMobileTag, "Upload " + upload.id + " failed: " + kTimedOut);
    }
    co_return outcome;
}

void MobileUploads::handleStatus(const Json &body)
{
    const std::string id = readText(body, "transferId", Trim::yes, "");
    if (id.empty())
        return;
    const auto previous = m_transfers.find(id);
    const TransferProgress *before = previous != m_transfers.end() ? &previous->second : nullptr;

    const std::string statusText = readText(body, "status", Trim::yes, "");
    // A status word not listed below keeps the state known so far, so "paused" leaves a sending
    // upload as sending; for an id not seen before it reads as processing.
    TransferProgressStatus status = before ? before->status : TransferProgressStatus::processing;
    if (statusText == "completed")
        status = TransferProgressStatus::completed;
    else if (statusText == "failed")
        status = TransferProgressStatus::failed;
    else if (statusText == "processing" || statusText == "receiving")
        status = TransferProgressStatus::processing;

    // "receivedBytes" wins over "bytesSent"; with neither, the earlier figure stays.
    std::optional<std::int64_t> sent = integerFromText(body, "receivedBytes");
    if (!sent)
        sent = integerFromText(body, "bytesSent");
    // Fields the host leaves out keep their known values, except the message, which becomes empty
    // so that an earlier "Sending" does not carry over. `before` points at the entry replaced
    // below, so the new value is built in full first.
    TransferProgress progress{
        .transferId = id,
        .fileName = readText(body, "fileName", Trim::no).value_or(before ? before->fileName : id),
        .mediaType = readText(body, "mediaType", Trim::no).value_or(before ? before->mediaType : "file"),
        .status = status,
        .sentBytes = sent.value_or(before ? before->sentBytes : 0),
        .totalBytes = integerFromText(body, "totalBytes").value_or(before ? before->totalBytes : 0),
        .message = readText(body, "message", Trim::no).value_or(""),
    };
    m_transfers[id] = progress;

    if (status == TransferProgressStatus::completed || status == TransferProgressStatus::failed) {
        const auto pending = m_pending.find(id);
        // No entry is found when the upload already ended, for instance by timeout, or was not
        // started here; then only the stored progress changes.
        if (pending != m_pending.end()) {
            // Copied out and erased before resolve, because resuming the upload may change
            // m_pending.
            const Completion<TransferResult> done = pending->second;
            m_pending.erase(pending);
            const bool success = status == TransferProgressStatus::completed;
            std::string message = progress.message;
            if (message.empty())
                message = success ? "Transfer completed" : "Transfer failed";
            done.resolve({.transferId = id, .success = success, .message = std::move(message)});
        }
    }
    if (m_changed)
        m_changed();
}

void MobileUploads::failPending()
{
    // The ids are copied first, since resolving a result can run code that changes m_pending while
    // it is being walked.
    std::vector<std::string> ids;
    for (const auto &[id, done] : m_pending)
        ids.push_back(id);
    for (const std::string &id : ids) {
        // Stands in when an id has no stored progress; otherwise the known file name and byte
        // counts are kept.
        TransferProgress progress{.transferId = id, .fileName = id, .mediaType = "file"};
        if (const auto previous = m_transfers.find(id); previous != m_transfers.end())
            progress = previous->second;
        progress.status = TransferProgressStatus::failed;
        progress.message = kDisconnected;
        // Stored before the result is resolved, so an upload that finds its result done can rely
        // on its final status being in m_transfers.
        m_transfers[id] = progress;
        const auto pending = m_pending.find(id);
        // An earlier resolve in this loop may already have led to this entry's removal.
        if (pending == m_pending.end())
            continue;
        const Completion<TransferResult> done = pending->second;
        m_pending.erase(pending);
        done.resolve({.transferId = id, .success = false, .message = kDisconnected});
    }
}

} // namespace bruneld
