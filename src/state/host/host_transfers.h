#pragma once

// Uploads from the served phone: chunked transfers written to a temporary file in the
// receive folder and moved to a unique safe name when complete (or put on the clipboard for
// text), plus the single-message forms. Owned by the host state, which hands it every
// transfer message of the current client and calls discardIncomingTransfers() when that
// client leaves. GUI thread only.

#include "domain/json.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/runtime/clock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QFile;

namespace bruneld {

class HostTransfers final
{
public:
    // Sends one data-channel message (transferStatus) to the current client; sending nothing
    // when no channel is open is the sender's business.
    using SendMessage = std::function<void(const DataChannelMessage &message)>;
    using SetClipboardText = std::function<void(const std::string &text)>;
    // Value of an environment variable; nullopt when unset.
    using Environment = std::function<std::optional<std::string>(const char *name)>;

    // At most this many chunked uploads are open at once; each holds an open file.
    static constexpr std::size_t maxIncomingTransfers = 16;
    // The id names the upload's temporary file, and file names end at 255 bytes.
    static constexpr std::size_t maxTransferIdBytes = 128;
    // The largest upload taken unless the receive folder's setting says otherwise.
    static constexpr std::int64_t defaultMaxUploadBytes = std::int64_t(4) * 1024 * 1024 * 1024;
    // An upload must leave this much of its disk free: the lesser of 128 MiB and a twentieth of
    // the disk, so a small disk is not refused everything.
    static constexpr std::int64_t freeSpaceMarginBytes = std::int64_t(128) * 1024 * 1024;

    HostTransfers(SendMessage send, SetClipboardText setClipboardText, const Clock &clock = Clock::system(),
                  Environment environment = {});
    ~HostTransfers();
    HostTransfers(const HostTransfers &) = delete;
    HostTransfers &operator=(const HostTransfers &) = delete;

    // "" (after trimming) means the default folder. Uploads already running keep theirs.
    void setMediaReceiveDirectoryPath(std::string_view path);
    const std::string &mediaReceiveDirectoryPath() const { return m_mediaReceiveDirectoryPath; }
    // Uploads announced larger are refused at their start; below 1 the default holds.
    void setMaxUploadBytes(std::int64_t bytes) { m_maxUploadBytes = bytes > 0 ? bytes : defaultMaxUploadBytes; }

    // The folder uploads go to, created with its parents when missing; throws TransferError.
    QString receiveDirectory() const;

    // Hands a transfer message of the current client to its handler below (transferStatus,
    // which only the host sends, is dropped). False for any other type.
    bool handleDataMessage(const DataChannelMessage &message);

    // Data-channel handlers. None throws: failures go to the phone as transferStatus
    // "failed" (chunked uploads) or to the log (single-message forms).
    void handleClipboardTransfer(const Json &body);
    void handleMediaTransfer(const Json &body);
    void handleTransferStart(const Json &body);
    void handleTransferChunk(const Json &body);
    void handleTransferComplete(const Json &body);

    // The phone left: forget every unfinished upload and remove its temporary file,
    // without answering.
    void discardIncomingTransfers();

private:
    // The tests' reads of the inner parts.
    friend struct HostTransfersParts;
    // Puts text on the system clipboard (QGuiApplication::clipboard()).
    static SetClipboardText systemClipboard();
    std::size_t incomingTransferCount() const { return m_incomingTransfers.size(); }

    struct IncomingTransfer;

    struct Status
    {
        std::string transferId;
        std::string status;
        std::string fileName;
        std::string mediaType;
        std::int64_t totalBytes = 0;
        std::int64_t receivedBytes = 0;
        std::string message;
    };

    void transferStart(const Json &body);
    void transferChunk(const Json &body);
    void transferComplete(const Json &body);
    void mediaTransfer(const Json &body);
    std::string finalizeIncomingTransfer(IncomingTransfer &transfer);
    void failIncomingTransfer(const std::string &transferId, const std::string &message);
    void sendTransferStatus(const Status &status);
    void sendStatusOf(const IncomingTransfer &transfer, std::string status, std::string message);
    std::optional<std::string> environmentValue(const char *name) const;
    std::string sizeRefusal(const QString &folder, std::int64_t totalBytes) const;

    SendMessage m_send;
    SetClipboardText m_setClipboardText;
    const Clock &m_clock;
    Environment m_environment;
    std::string m_mediaReceiveDirectoryPath;
    std::int64_t m_maxUploadBytes = defaultMaxUploadBytes;
    std::map<std::string, std::unique_ptr<IncomingTransfer>> m_incomingTransfers;
};

} // namespace bruneld
