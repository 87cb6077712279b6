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
        QByteArray piece = m_bytes.mid(m_offset, length);
        m_offset += piece.size();
        return piece;
    }

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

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

bool MobileUploads::channelOpen() const
{
    PhonePeerSession *peer = m_peer();
    return peer && peer->isOpen();
}

bool MobileUploads::sendData(DataMessageType type, Json body)
{
    PhonePeerSession *peer = m_peer();
    return peer && peer->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

QCoro::Task<TransferResult> MobileUploads::sendClipboard(std::string text, TransferProgressCallback onProgress)
{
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
    while (m_transfers.count(id) || m_pending.count(id))
        id = "tx-" + std::to_string(++micros);
    return id;
}

void MobileUploads::publish(const TransferProgress &progress, const TransferProgressCallback &onProgress)
{
    m_transfers[progress.transferId] = progress;
    if (onProgress)
        onProgress(progress);
    if (m_changed)
        m_changed();
}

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

QCoro::Task<TransferResult> MobileUploads::send(std::unique_ptr<UploadContent> content, std::string fileName,
                                                std::string mediaType, TransferProgressCallback onProgress)
{
    const QPointer<MobileUploads> self(this);
    const std::string id = newTransferId();
    const std::int64_t total = content->size();
    const std::int64_t chunks = transferChunkCount(total);
    TransferProgress progress{.transferId = id, .fileName = fileName, .mediaType = mediaType, .totalBytes = total};

    if (!m_connected() || !channelOpen())
        co_return fail(progress, kNotConnected, 0, onProgress);

    const Completion<TransferResult> result;
    m_pending.emplace(id, result);
    const auto giveUp = [&](std::string message, std::int64_t sent) {
        m_pending.erase(id);
        return fail(progress, message, sent, onProgress);
    };

    progress.status = TransferProgressStatus::queued;
    progress.message = "Preparing transfer";
    publish(progress, onProgress);
    logLine(kMobileTag, "Upload " + id + ": " + fileName + " (" + std::to_string(total) + " bytes, "
                            + std::to_string(chunks) + " chunks)");

    if (!sendData(DataMessageType::transferStart, Json{{"transferId", id},
                                                       {"fileName", fileName},
                                                       {"mediaType", mediaType},
                                                       {"totalBytes", total},
                                                       {"totalChunks", chunks}}))
        co_return giveUp(kLostBeforeStart, 0);

    std::int64_t offset = 0;
    std::int64_t index = 0;
    bool readFailed = false;
    for (; index < chunks; ++index) {
        PhonePeerSession *peer = m_peer();
        if (!peer || !peer->isOpen())
            break;
        // Holds at most the limit plus one chunk, whatever the size of the upload.
        const bool room = co_await peer->waitForQueuedAtMost(transferQueueLimitBytes);
        if (!self)
            co_return TransferResult{.transferId = id, .success = false, .message = kDisconnected};
        if (result.isDone())
            break; // the host ended it (its status is already in transfers)
        if (!room || !channelOpen())
            break;
        const std::int64_t end = std::min(offset + transferChunkBytes, total);
        const std::optional<QByteArray> bytes = content->next(end - offset);
        if (!bytes) {
            readFailed = true;
            break;
        }
        if (!sendData(DataMessageType::transferChunk, Json{{"transferId", id},
                                                           {"index", index},
                                                           {"totalChunks", chunks},
                                                           {"data", bytes->toBase64().toStdString()}}))
            break;
        progress.status = TransferProgressStatus::sending;
        progress.sentBytes = end;
        progress.message = "Sending";
        publish(progress, onProgress);
        offset = end;
        // Lets the rest of the UI loop run between bursts.
        if (index % 8 == 7) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (!self)
                co_return TransferResult{.transferId = id, .success = false, .message = kDisconnected};
        }
    }
    if (result.isDone()) {
        m_pending.erase(id);
        co_return co_await result;
    }
    if (readFailed) {
        // The host drops a partial file when the byte count falls short.
        sendData(DataMessageType::transferComplete, Json{{"transferId", id}});
        co_return giveUp("Could not read " + fileName, offset);
    }
    if (index < chunks)
        co_return giveUp(kLostDuring, offset);

    progress.status = TransferProgressStatus::processing;
    progress.sentBytes = total;
    progress.message = "Saving";
    publish(progress, onProgress);
    if (!sendData(DataMessageType::transferComplete, Json{{"transferId", id}}))
        co_return giveUp(kLostBeforeConfirmation, total);

    bool timedOut = false;
    const std::unique_ptr<TimerHandle> timeout =
        m_timers.singleShot(transferConfirmationTimeout(total), [this, result, id, &timedOut] {
            // Resumed from a later event: this timer's handle ends with the coroutine.
            QMetaObject::invokeMethod(
                this,
                [result, id, &timedOut] {
                    if (result.isDone())
                        return;
                    timedOut = true;
                    result.resolve({.transferId = id, .success = false, .message = kTimedOut});
                },
                Qt::QueuedConnection);
        });
    TransferResult outcome = co_await result;
    if (!self)
        co_return outcome;
    if (timedOut) {
        m_pending.erase(id);
        progress.status = TransferProgressStatus::failed;
        progress.message = kTimedOut;
        publish(progress, {});
        logLine(kMobileTag, "Upload " + id + " failed: " + kTimedOut);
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
    TransferProgressStatus status = before ? before->status : TransferProgressStatus::processing;
    if (statusText == "completed")
        status = TransferProgressStatus::completed;
    else if (statusText == "failed")
        status = TransferProgressStatus::failed;
    else if (statusText == "processing" || statusText == "receiving")
        status = TransferProgressStatus::processing;

    std::optional<std::int64_t> sent = integerFromText(body, "receivedBytes");
    if (!sent)
        sent = integerFromText(body, "bytesSent");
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
        if (pending != m_pending.end()) {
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
    std::vector<std::string> ids;
    for (const auto &[id, done] : m_pending)
        ids.push_back(id);
    for (const std::string &id : ids) {
        TransferProgress progress{.transferId = id, .fileName = id, .mediaType = "file"};
        if (const auto previous = m_transfers.find(id); previous != m_transfers.end())
            progress = previous->second;
        progress.status = TransferProgressStatus::failed;
        progress.message = kDisconnected;
        m_transfers[id] = progress;
        const auto pending = m_pending.find(id);
        if (pending == m_pending.end())
            continue;
        const Completion<TransferResult> done = pending->second;
        m_pending.erase(pending);
        done.resolve({.transferId = id, .success = false, .message = kDisconnected});
    }
}

} // namespace bruneld
