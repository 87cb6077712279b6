/*
 * Takes files and text arriving from the phone and stores them in the receive folder or on the
 * clipboard. A single-message transfer is decoded and written in one go. A chunked upload needs a
 * start message, its chunks in order and then a complete message; between these its state lives in
 * m_incomingTransfers under the upload's id, and bytes are appended to a temporary file.
 * Completion, failure, a restart under the same id or a discard takes the entry out of that map.
 * The handlers run their work inside guarded(), while reasons thrown as TransferError become
 * "failed" statuses or log lines.
 */
#include "state/host/host_transfers.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "state/host/received_file_names.h"

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStorageInfo>

#include <algorithm>

#include <filesystem>
#include <system_error>

namespace bruneld {

// State of one chunked upload. Destroying it closes the file but leaves it on disk, so whoever
// takes an entry out of the map must remove or rename the temporary file.
struct HostTransfers::IncomingTransfer
{
    std::string transferId;
    // The name after safeReceivedFileName(), so statuses sent once the upload runs may show
    // another name than the phone gave.
    std::string fileName;
    // "text" sends the finished upload to the clipboard; other values end as a file.
    std::string mediaType;
    // As announced: a ceiling while chunks arrive, and the exact size required at completion.
    std::int64_t totalBytes = 0;
    std::int64_t totalChunks = 0;
    // The folder at the start: the upload finishes where its temporary file lies, even when
    // the setting changes meanwhile.
    QString folder;
    // Differs from the path of each other running upload; transferStart() checks this before
    // opening the file.
    QString tempPath;
    // Set and open for each entry in the map, because an upload is registered only after its file
    // has opened.
    std::unique_ptr<QFile> sink;
    // Counts decoded bytes, not Base64 characters.
    std::int64_t receivedBytes = 0;
    // Also the index the next chunk must carry, since indexes count from 0.
    std::int64_t receivedChunks = 0;

    // Flushes and closes; throws when buffered bytes cannot be written.
    void close()
    {
        if (!sink->isOpen())
            return;
        // The result is kept because close() returns nothing that would tell of a failed write.
        const bool flushed = sink->flush();
        sink->close();
        if (!flushed)
            throw TransferError(sink->errorString().toStdString());
    }

    // For uploads that are given up: their bytes no longer matter.
    void closeAndRemove() noexcept
    {
        // Closed first, because Windows refuses to delete a file that is still open this way.
        sink->close();
        QFile::remove(tempPath);
    }
};

namespace {

void logHost(const std::string &message)
{
    logLine("Host", message);
}

// Runs one handler of data from the phone: nothing may escape into the caller's event loop.
template <typename Handler>
void guarded(const char *what, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        // Building or writing the log line can throw too, and an exception leaving a noexcept
        // function ends the process, so it is swallowed here.
        try {
            logHost(std::string(what) + " error: " + error.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            logHost(std::string(what) + " error: unknown failure");
        } catch (...) {
        }
    }
}

QByteArray decodeBase64(const std::string &text)
{
    // Without the abort flag Qt skips characters that are not Base64 and returns what is left,
    // which would store damaged data as if it were good.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw TransferError("invalid Base64 data");
    return std::move(result.decoded);
}

// Text form of body[key]; "" when missing or null.
std::string textOrEmpty(const Json &body, std::string_view key)
{
    return readText(body, key, Trim::no, "");
}

std::string trimmedTextOrEmpty(const Json &body, std::string_view key)
{
    return readText(body, key, Trim::yes, "");
}

// Whole decimal integer from the value's text form; 0 when there is none.
std::int64_t integerOf(const Json &body, std::string_view key)
{
    // The 0 has different effects in transferStart(): a missing totalBytes announces an empty
    // file, while a missing totalChunks is refused as less than 1.
    return parseDecimalInteger(readText(body, key, Trim::no, "")).value_or(0);
}

std::filesystem::path fileSystemPath(const QString &path)
{
    // Goes through UTF-16 because a path built from narrow characters is read in the system's code
    // page on Windows, which would garble names beyond ASCII.
    return std::filesystem::path(path.toStdU16String());
}

std::string nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// A write that fills the disk first comes back short with no error set ("Unknown error");
// writing the rest makes the system say why.
void writeAll(QFile &file, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure as well; otherwise the loop would repeat the same write without
        // end.
        if (written <= 0)
            throw TransferError(file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                     : std::string("nothing more could be written"));
        done += qsizetype(written);
    }
}

// "4.0 GiB", "512.0 KiB", "17 bytes": for a person reading the phone's message.
std::string byteSize(std::int64_t bytes)
{
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    double value = double(bytes);
    // Starts at -1 because the first division already leads to KiB at index 0: 1536 becomes 1.5
    // with unit 0, "1.5 KiB". The bound of 3 stops at TiB, so larger values just grow in front of
    // that unit.
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 1).toStdString() + " " + units[unit];
}

} // namespace

// The clock is kept by reference and must outlive this object. An empty environment function means
// the real process environment, and an empty send function means no statuses go out.
HostTransfers::HostTransfers(SendMessage send, SetClipboardText setClipboardText, const Clock &clock,
                             Environment environment)
    : m_send(std::move(send))
    , m_setClipboardText(std::move(setClipboardText))
    , m_clock(clock)
    , m_environment(std::move(environment))
{
}

// Removes the temporary files of unfinished uploads without telling the phone.
HostTransfers::~HostTransfers()
{
    for (auto &entry : m_incomingTransfers)
        entry.second->closeAndRemove();
}

void HostTransfers::setMediaReceiveDirectoryPath(std::string_view path)
{
    m_mediaReceiveDirectoryPath = trimmed(path);
}

std::optional<std::string> HostTransfers::environmentValue(const char *name) const
{
    std::optional<std::string> value;
    // A supplied function replaces the process environment entirely: a name it does not know is
    // not looked up there.
    if (m_environment)
        value = m_environment(name);
    else if (qEnvironmentVariableIsSet(name))
        value = qEnvironmentVariable(name).toStdString();
    // A variable set to nothing counts as unset, so receiveDirectory() moves on to its next
    // choice.
    if (value && value->empty())
        value.reset();
    return value;
}

QString HostTransfers::receiveDirectory() const
{
    QString path;
    if (!m_mediaReceiveDirectoryPath.empty()) {
        path = QString::fromStdString(m_mediaReceiveDirectoryPath);
    } else {
        // USERPROFILE comes first, then HOME, then the working directory. With only HOME=/home/u
        // set, the folder is /home/u/Quillet.
        const auto home = environmentValue("USERPROFILE").value_or(environmentValue("HOME").value_or("."));
        path = QDir(QString::fromStdString(home)).filePath(QStringLiteral("Quillet"));
    }
    // mkpath() also succeeds for a folder that exists. As this runs for each new transfer, a
    // folder deleted in between is made again.
    if (!QDir().mkpath(path))
        throw TransferError("Cannot create folder " + nativePath(path));
    return path;
}

// Why an upload of that size is not taken into the folder, "" when it is: the bound of the
// setting, then the room on the disk beyond its margin, less what the uploads running there
// still have to write.
std::string HostTransfers::sizeRefusal(const QString &folder, std::int64_t totalBytes) const
{
    if (totalBytes > m_maxUploadBytes)
        return "The host takes files up to " + byteSize(m_maxUploadBytes) + "; this one is " + byteSize(totalBytes);
    const QStorageInfo disk(folder);
    // With the free space unknown the upload is let in; a full disk then shows as a failed write
    // in transferChunk().
    if (!disk.isValid() || disk.bytesAvailable() < 0)
        return {};
    // Bytes already written are missing from the free space anyway, so only the outstanding part
    // of each upload on the same disk is added. The upload being judged is not in the map yet and
    // does not count itself.
    std::int64_t pending = 0;
    for (const auto &entry : m_incomingTransfers)
        if (QStorageInfo(entry.second->folder).rootPath() == disk.rootPath())
            pending += entry.second->totalBytes - entry.second->receivedBytes;
    // The twentieth is the lesser one below 2.5 GiB: a 1 GiB disk keeps about 51 MiB free, a 100
    // GiB disk 128 MiB.
    const std::int64_t margin = std::min<std::int64_t>(freeSpaceMarginBytes, disk.bytesTotal() / 20);
    // With 1000 MiB available, a margin of 128 and 300 pending, 572 MiB can be used. The floor of
    // 0 keeps a negative size out of the message, and an empty file still passes on a full disk.
    const std::int64_t usable = std::max<std::int64_t>(0, std::int64_t(disk.bytesAvailable()) - margin - pending);
    if (totalBytes > usable)
        return "Not enough free space in the host's receive folder: this file needs " + byteSize(totalBytes) + ", "
               + byteSize(usable) + " can be used";
    return {};
}

HostTransfers::SetClipboardText HostTransfers::systemClipboard()
{
    return [](const std::string &text) {
        // QClipboard needs a QGuiApplication; in a console process the cast gives null and the
        // caller gets an error instead.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            throw TransferError("No clipboard in this process");
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
}

// True means the type belongs here, not that the transfer worked: handlers report their failures
// themselves.
bool HostTransfers::handleDataMessage(const DataChannelMessage &message)
{
    switch (message.type) {
    case DataMessageType::clipboardTransfer:
        handleClipboardTransfer(message.data);
        return true;
    case DataMessageType::imageTransfer:
    case DataMessageType::mediaTransfer:
        handleMediaTransfer(message.data);
        return true;
    case DataMessageType::transferStart:
        handleTransferStart(message.data);
        return true;
    case DataMessageType::transferChunk:
        handleTransferChunk(message.data);
        return true;
    case DataMessageType::transferComplete:
        handleTransferComplete(message.data);
        return true;
    case DataMessageType::transferStatus:
        return true;
    default:
        return false;
    }
}

void HostTransfers::handleClipboardTransfer(const Json &body)
{
    guarded("Clipboard transfer", [&] {
        const Json *text = findKey(body, "text");
        // Empty or non-text content is ignored, so such a message cannot wipe what is on the
        // clipboard.
        if (!text || !text->is_string() || text->get_ref<const std::string &>().empty())
            return;
        const auto &value = text->get_ref<const std::string &>();
        m_setClipboardText(value);
        // Only the length is logged, not the text. It counts UTF-16 units, so one emoji usually
        // counts as two.
        logHost("Received clipboard text (" + std::to_string(QString::fromStdString(value).size()) + " chars)");
    });
}

void HostTransfers::handleMediaTransfer(const Json &body)
{
    guarded("Media transfer", [&] { mediaTransfer(body); });
}

void HostTransfers::mediaTransfer(const Json &body)
{
    // Ordinary failures are logged here under their own wording; guarded() around this call
    // remains for anything else, including a throw from that logging.
    try {
        const Json *data = findKey(body, "data");
        const Json *fileName = findKey(body, "fileName");
        auto isTextOrNothing = [](const Json *value) { return !value || value->is_null() || value->is_string(); };
        if (!isTextOrNothing(data) || !isTextOrNothing(fileName))
            throw TransferError("\"data\" and \"fileName\" must be text");
        const std::string mediaType = trimmedTextOrEmpty(body, "mediaType");
        const std::string name = fileName && fileName->is_string() ? fileName->get<std::string>()
                                                                   : defaultReceivedFileName(mediaType, m_clock.now());
        // A message without data ends here with no file and no log line.
        if (!data || data->is_null() || data->get_ref<const std::string &>().empty())
            return;

        // Decoded before the folder is made and a name claimed, so bad Base64 leaves nothing on
        // disk.
        const QByteArray bytes = decodeBase64(data->get_ref<const std::string &>());
        const QString folder = receiveDirectory();
        const auto now = m_clock.now();
        auto file = claimUniqueReceivedFile(folder, safeReceivedFileName(name, now), now);
        try {
            writeAll(*file, bytes);
            // writeAll() may succeed while bytes still sit in the file's buffer; a full disk can
            // show up only at this flush.
            if (!file->flush())
                throw TransferError(file->errorString().toStdString());
            file->close();
        } catch (...) {
            // The name was claimed just now: the half-written file is ours to remove.
            file->close();
            file->remove();
            throw;
        }
        logHost("Saved " + (mediaType.empty() ? std::string("media") : mediaType) + ": " + nativePath(file->fileName())
                + " (" + std::to_string(bytes.size()) + " bytes)");
    } catch (const std::exception &error) {
        logHost(std::string("Media save error: ") + error.what());
    }
}

void HostTransfers::handleTransferStart(const Json &body)
{
    guarded("Transfer start", [&] { transferStart(body); });
}

void HostTransfers::transferStart(const Json &body)
{
    // Without an id there is no upload a status could refer to, so the message is dropped
    // unanswered.
    const std::string id = trimmedTextOrEmpty(body, "transferId");
    if (id.empty())
        return;

    std::string mediaType = trimmedTextOrEmpty(body, "mediaType");
    if (mediaType.empty())
        mediaType = "file";
    // Kept as an optional because the failure status at the end shows the id when no name was
    // given.
    const std::optional<std::string> givenName = readText(body, "fileName", Trim::no);
    const std::string name = givenName ? *givenName : defaultReceivedFileName(mediaType, m_clock.now());
    const std::int64_t totalBytes = integerOf(body, "totalBytes");
    const std::int64_t totalChunks = integerOf(body, "totalChunks");

    // A start under a known id replaces the old upload, even if the new one is then refused. Doing
    // this first frees its slot and its temporary path before the limit and the path clash are
    // checked.
    if (auto previous = m_incomingTransfers.extract(id))
        previous.mapped()->closeAndRemove();

    std::string invalid;
    // Zero bytes are allowed but zero chunks are not, so an empty file still takes one empty
    // chunk.
    if (totalBytes < 0 || totalChunks < 1)
        invalid = "Invalid transfer metadata";
    else if (id.size() > maxTransferIdBytes)
        invalid = "Transfer id longer than " + std::to_string(maxTransferIdBytes) + " bytes";
    if (!invalid.empty()) {
        sendTransferStatus({.transferId = id,
                            .status = "failed",
                            .fileName = name,
                            .mediaType = mediaType,
                            .totalBytes = totalBytes,
                            .message = invalid});
        return;
    }

    // Reasons are collected and sent after the try block, so an exception from sending is not
    // mistaken for a failed start.
    std::string failure;
    std::string sizeRefused;
    try {
        // Each upload holds an open file until it ends; a runaway sender must not exhaust them.
        if (m_incomingTransfers.size() >= maxIncomingTransfers)
            throw TransferError("too many uploads in progress");

        auto transfer = std::make_unique<IncomingTransfer>();
        transfer->transferId = id;
        transfer->fileName = safeReceivedFileName(name, m_clock.now());
        transfer->mediaType = mediaType;
        transfer->totalBytes = totalBytes;
        transfer->totalChunks = totalChunks;
        transfer->folder = receiveDirectory();
        if (const std::string refusal = sizeRefusal(transfer->folder, totalBytes); !refusal.empty()) {
            logHost("Upload " + logQuote(id) + " refused: " + refusal);
            // Remembered separately so that the catch below can tell a size refusal from other
            // errors and leave out its prefix.
            sizeRefused = refusal;
            throw TransferError(refusal);
        }
        // Lies in the receive folder itself, so the final rename stays within one directory and
        // need not copy the data.
        transfer->tempPath = QDir(transfer->folder)
                                 .filePath(QString::fromStdString(std::string(incomingTransferTempPrefix)
                                                                  + replaceUnsafeFileNameCharacters(id) + ".tmp"));
        // Ids that differ only in unsafe characters share a temporary file; the upload that
        // has it keeps it.
        for (const auto &entry : m_incomingTransfers) {
            if (entry.second->tempPath == transfer->tempPath)
                throw TransferError("another upload uses the same temporary file");
        }
        // What lies here now is a leftover: the loop above has ruled out that a running upload
        // owns it.
        QFile::remove(transfer->tempPath);
        transfer->sink = std::make_unique<QFile>(transfer->tempPath);
        // Unbuffered: a chunk is large anyway, and a full disk then shows in the write of
        // the chunk that hit it, with the system's reason.
        if (!transfer->sink->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw TransferError("Cannot open " + nativePath(transfer->tempPath) + ": "
                                + transfer->sink->errorString().toStdString());
        // Registered last, so an upload that failed on the way never takes a slot, and later code
        // can rely on an open sink.
        m_incomingTransfers.emplace(id, std::move(transfer));
    } catch (const std::exception &error) {
        // A refusal for its size is said as it is: it is no fault of receiving.
        failure = sizeRefused.empty() ? std::string("Could not start receiving: ") + error.what() : sizeRefused;
    }
    if (failure.empty()) {
        sendStatusOf(*m_incomingTransfers.at(id), "receiving", "Receiving");
        return;
    }
    // Filled in by hand because the upload was not registered; receivedBytes stays 0.
    sendTransferStatus({.transferId = id,
                        .status = "failed",
                        .fileName = givenName ? name : id,
                        .mediaType = mediaType,
                        .totalBytes = totalBytes,
                        .message = failure});
}

void HostTransfers::handleTransferChunk(const Json &body)
{
    guarded("Transfer chunk", [&] { transferChunk(body); });
}

void HostTransfers::transferChunk(const Json &body)
{
    const std::string id = trimmedTextOrEmpty(body, "transferId");
    const auto found = m_incomingTransfers.find(id);
    // After a failure the phone may still have chunks under way; they find no entry and are
    // dropped, so one failure is not reported again and again.
    if (id.empty() || found == m_incomingTransfers.end())
        return;
    IncomingTransfer &transfer = *found->second;

    // Checked apart from the byte limit, which a surplus empty chunk would pass.
    if (transfer.receivedChunks >= transfer.totalChunks) {
        failIncomingTransfer(id, "Too many chunks");
        return;
    }
    std::string failure;
    try {
        // Chunks are appended, so one out of order would scramble the file. A chunk without
        // an index is taken as the next one.
        if (const Json *index = findKey(body, "index"); index && !index->is_null()) {
            // An index that cannot be read gives nullopt, which differs from any number and is
            // refused too. With chunks 0 and 1 stored, 2 is expected, so index 3 fails and so does
            // a repeated 1.
            const auto number = parseDecimalInteger(readText(index, Trim::no).value_or(std::string()));
            if (number != transfer.receivedChunks)
                throw TransferError("chunk " + (number ? std::to_string(*number) : std::string("?"))
                                    + " arrived where chunk " + std::to_string(transfer.receivedChunks)
                                    + " was expected");
        }
        const QByteArray bytes = decodeBase64(textOrEmpty(body, "data"));
        // A sender that overruns its announcement is not trusted with the disk any further.
        if (transfer.receivedBytes + bytes.size() > transfer.totalBytes)
            throw TransferError("more than the announced " + std::to_string(transfer.totalBytes) + " bytes");
        writeAll(*transfer.sink, bytes);
        // Counted only once the whole chunk is written, so a failed write does not raise the
        // totals.
        transfer.receivedChunks += 1;
        transfer.receivedBytes += bytes.size();
    } catch (const std::exception &error) {
        failure = std::string("Chunk receive failed: ") + error.what();
    }
    if (!failure.empty()) {
        // This destroys the upload that "transfer" refers to, so nothing may touch it afterwards.
        failIncomingTransfer(id, failure);
        return;
    }
    // Spares the channel a status per chunk: an upload of 20 chunks reports after 8, 16 and 20.
    // The last one still says "receiving", as only transferComplete() finishes the upload.
    if (transfer.receivedChunks == transfer.totalChunks || transfer.receivedChunks % 8 == 0)
        sendStatusOf(transfer, "receiving", "Receiving");
}

void HostTransfers::handleTransferComplete(const Json &body)
{
    guarded("Transfer complete", [&] { transferComplete(body); });
}

void HostTransfers::transferComplete(const Json &body)
{
    const std::string id = trimmedTextOrEmpty(body, "transferId");
    // Taken out of the map before any work, so the upload is over whatever happens next and a
    // repeated complete message finds nothing. The node keeps it alive until the final status is
    // sent.
    auto node = m_incomingTransfers.extract(id);
    if (id.empty() || !node)
        return;
    IncomingTransfer &transfer = *node.mapped();

    // Stays "failed" unless finalizeIncomingTransfer() returns normally.
    std::string status = "failed";
    std::string message;
    try {
        // Must come before the file is read back or renamed; Windows does not move a file held
        // open like this.
        transfer.close();
        // Both counts must match: an upload with all 1000 bytes but one announced chunk missing
        // fails too, and its message then reads 1000/1000.
        if (transfer.receivedChunks != transfer.totalChunks || transfer.receivedBytes != transfer.totalBytes) {
            QFile::remove(transfer.tempPath);
            message = "Transfer incomplete (" + std::to_string(transfer.receivedBytes) + "/"
                      + std::to_string(transfer.totalBytes) + " bytes)";
        } else {
            message = finalizeIncomingTransfer(transfer);
            status = "completed";
        }
    } catch (const std::exception &error) {
        // Covers failures of closing, of the clipboard and of the move alike.
        QFile::remove(transfer.tempPath);
        message = std::string("Could not save transfer: ") + error.what();
    }
    sendStatusOf(transfer, status, message);
}

// Expects a closed sink and matching counts. It returns the message for the phone, or throws and
// leaves the temporary file to the caller.
std::string HostTransfers::finalizeIncomingTransfer(IncomingTransfer &transfer)
{
    if (transfer.mediaType == "text") {
        QFile file(transfer.tempPath);
        if (!file.open(QIODevice::ReadOnly))
            throw TransferError(file.errorString().toStdString());
        // Bytes that are not valid UTF-8 turn into replacement characters rather than failing the
        // transfer.
        const QString text = QString::fromUtf8(file.readAll());
        // readAll() returns what it got even after a read error, so the error state has to be
        // asked for.
        if (file.error() != QFileDevice::NoError)
            throw TransferError(file.errorString().toStdString());
        file.close();
        m_setClipboardText(text.toStdString());
        QFile::remove(transfer.tempPath);
        return "Clipboard text copied on host";
    }

    // Claiming the name by an exclusive create means the rename only ever replaces the
    // empty placeholder made here, never a file that was there before.
    auto placeholder = claimUniqueReceivedFile(transfer.folder, transfer.fileName, m_clock.now());
    // Closed so that the rename can replace it on Windows as well.
    placeholder->close();
    // The non-throwing form of rename leaves room to remove the empty placeholder before the error
    // is passed on.
    std::error_code error;
    std::filesystem::rename(fileSystemPath(transfer.tempPath), fileSystemPath(placeholder->fileName()), error);
    if (error) {
        placeholder->remove();
        throw TransferError("Cannot move to " + nativePath(placeholder->fileName()) + ": " + error.message());
    }
    return "Saved to " + nativePath(placeholder->fileName());
}

void HostTransfers::failIncomingTransfer(const std::string &transferId, const std::string &message)
{
    auto node = m_incomingTransfers.extract(transferId);
    if (!node)
        return;
    // The extracted node still owns the upload, so its names and counts can be read for the status
    // after the file is gone.
    node.mapped()->closeAndRemove();
    sendStatusOf(*node.mapped(), "failed", message);
}

void HostTransfers::discardIncomingTransfers()
{
    guarded("Transfer discard", [&] {
        auto transfers = std::move(m_incomingTransfers);
        // A moved-from map is only promised to be in a valid state, not empty, so it is cleared
        // explicitly.
        m_incomingTransfers.clear();
        for (auto &entry : transfers)
            entry.second->closeAndRemove();
    });
}

void HostTransfers::sendStatusOf(const IncomingTransfer &transfer, std::string status, std::string message)
{
    sendTransferStatus({.transferId = transfer.transferId,
                        .status = std::move(status),
                        .fileName = transfer.fileName,
                        .mediaType = transfer.mediaType,
                        .totalBytes = transfer.totalBytes,
                        .receivedBytes = transfer.receivedBytes,
                        .message = std::move(message)});
}

void HostTransfers::sendTransferStatus(const Status &status)
{
    if (!m_send)
        return;
    Json body = {{"transferId", status.transferId}, {"status", status.status},
                 {"fileName", status.fileName},     {"mediaType", status.mediaType},
                 {"totalBytes", status.totalBytes}, {"receivedBytes", status.receivedBytes}};
    // The "message" key is left out rather than sent empty.
    if (!status.message.empty())
        body["message"] = status.message;
    m_send(DataChannelMessage{.type = DataMessageType::transferStatus, .data = std::move(body)});
}

} // namespace bruneld
