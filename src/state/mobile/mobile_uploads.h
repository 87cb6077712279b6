#pragma once

// The phone's uploads to the host: one chunked transfer each, read from memory or from a file as
// the channel takes it, ending with the host's final status or the phone's own failure (not
// connected, channel lost, timeout, disconnect). Every step is kept by transfer id for the
// screens and handed to the caller's progress callback.
//
// Threads: GUI thread only. Uploads interleave only at their co_awaits.

#include "state/mobile/transfer_progress.h"

#include "domain/json.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/runtime/completion.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bruneld {

class PhonePeerSession;
class TimerSource;
class UploadContent;

class MobileUploads final : public QObject
{
    Q_OBJECT

public:
    // The peer session of the moment, null when there is none; asked again at every chunk.
    using CurrentPeer = std::function<PhonePeerSession *()>;
    // Whether the session counts as connected; an upload only starts then.
    using IsConnected = std::function<bool()>;

    MobileUploads(TimerSource &timers, CurrentPeer peer, IsConnected connected, std::function<void()> changed,
                  QObject *parent = nullptr);
    ~MobileUploads() override;

    // None of them throws.
    QCoro::Task<TransferResult> sendClipboard(std::string text, TransferProgressCallback onProgress = {});
    // From a file, read chunk by chunk as the channel takes it, so a large video never sits in
    // memory whole.
    QCoro::Task<TransferResult> sendFileAt(QString path, std::string fileName, std::string mediaType,
                                           TransferProgressCallback onProgress = {});

    // The host's transferStatus body; ends the waiting upload on a final status.
    void handleStatus(const Json &body);
    // The session ended: every upload waiting for the host fails.
    void failPending();

private:
    // The tests' uploads from memory and reads of every upload's state; the screens send files
    // and the clipboard, and follow their uploads through the progress callbacks.
    friend struct MobileUploadsParts;
    QCoro::Task<TransferResult> sendBytes(QByteArray bytes, std::string fileName, std::string mediaType,
                                          TransferProgressCallback onProgress = {});
    // The latest state of every upload of this run, by transfer id.
    const std::map<std::string, TransferProgress> &transfers() const { return m_transfers; }

    struct Upload;
    struct ChunksSent;

    // The steps of one upload: announce it, send its chunks as the channel takes them, then
    // wait for the host's word on the whole.
    QCoro::Task<TransferResult> send(std::unique_ptr<UploadContent> content, std::string fileName,
                                     std::string mediaType, TransferProgressCallback onProgress);
    bool announce(Upload &upload);
    QCoro::Task<ChunksSent> sendChunks(Upload &upload, UploadContent &content);
    QCoro::Task<TransferResult> awaitConfirmation(Upload &upload);
    TransferResult giveUp(Upload &upload, std::string message, std::int64_t sentBytes);
    bool sendData(DataMessageType type, Json body);
    bool channelOpen() const;
    std::string newTransferId() const;
    void publish(const TransferProgress &progress, const TransferProgressCallback &onProgress);
    TransferResult fail(TransferProgress progress, std::string message, std::int64_t sentBytes,
                        const TransferProgressCallback &onProgress);

    TimerSource &m_timers;
    CurrentPeer m_peer;
    IsConnected m_connected;
    std::function<void()> m_changed;
    std::map<std::string, TransferProgress> m_transfers;
    // Uploads waiting for the host's final status.
    std::map<std::string, Completion<TransferResult>> m_pending;
};

} // namespace bruneld
