/*
 * Builds MobileState phones for tests and opens their inner state to the assertions. PhoneFolders
 * opens a MobileStorage over its temporary folder, startPhone attaches that storage to a new
 * phone, and the small free functions read the phone through MobileStateParts, which reaches its
 * members directly. The phone holds the storage as a plain pointer, so the storage must outlive
 * the phone, and the folders must outlive both. To stand for a restart, a test drops phone and
 * storage and starts again from the same PhoneFolders.
 */
#pragma once

// A phone for the tests: a MobileState on a manual clock with loopback peer sessions, its
// storage in a temporary folder and an in-memory credential store that can be told to fail.

#include "infrastructure/credentials/credential_store.h"
#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/runtime/timer_source.h"
#include "state/mobile/rtc_phone_peer_session.h"
#include "state/mobile_state.h"

#include "infrastructure/persistence/mobile_storage_parts.h"
#include "state/mobile/mobile_timer_runtimes_parts.h"
#include "state/mobile/mobile_uploads_parts.h"
#include "support/log_capture.h"
#include "support/memory_credential_store.h"
#include "support/run_task.h"
#include "support/worker_pool_block.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bruneld {

// The tests' way into the phone state's parts, for what no screen reads.
struct MobileStateParts
{
    static const MobileSession &session(const MobileState &phone) { return phone.m_session; }
    static MobileSession &session(MobileState &phone) { return phone.m_session; }
    static const MobileProfiles &profiles(const MobileState &phone) { return phone.m_profiles; }
    static const MobileTimerRuntimes &timerRuntimes(const MobileState &phone) { return phone.m_timerRuntimes; }
    static MobileUploads &uploads(MobileState &phone) { return phone.m_uploads; }
    static const std::optional<ActionExecution> &lastExecution(const MobileState &phone)
    {
        return phone.m_lastExecution;
    }
    static MobileStorage *storage(const MobileState &phone) { return phone.m_storage; }
};

} // namespace bruneld

namespace bruneld::test {

inline bool channelOpen(const MobileState &phone)
{
    return MobileStateParts::session(phone).isDataChannelOpen();
}
// The result is a reference into the phone, as with the other accessors here that return one: it
// ends with the phone and may change with it, so copy the value to compare before and after.
inline const std::optional<HostIdentity> &sessionHost(const MobileState &phone)
{
    return MobileStateParts::session(phone).hostIdentity();
}
inline const std::string &deviceId(const MobileState &phone)
{
    return MobileStateParts::session(phone).deviceId();
}
inline const std::string &deviceName(const MobileState &phone)
{
    return MobileStateParts::session(phone).deviceName();
}
inline MobileStorage *storage(const MobileState &phone)
{
    return MobileStateParts::storage(phone);
}
inline const SyncRevision &syncRevision(const MobileState &phone)
{
    return MobileStateParts::profiles(phone).revision();
}
inline const std::map<std::string, Json> &timerRuntimes(const MobileState &phone)
{
    return MobileStateParts::timerRuntimes(phone).all();
}
inline std::int64_t timerCompletionCount(const MobileState &phone)
{
    return MobileTimerRuntimesParts::completionCount(MobileStateParts::timerRuntimes(phone));
}
inline const std::optional<ActionExecution> &lastExecution(const MobileState &phone)
{
    return MobileStateParts::lastExecution(phone);
}
inline const std::map<std::string, TransferProgress> &transfers(const MobileState &phone)
{
    // MobileStateParts offers the uploads for a non-const phone alone, so the const is cast away
    // for this read; the map is handed out as const again.
    return MobileUploadsParts::transfers(MobileStateParts::uploads(const_cast<MobileState &>(phone)));
}
// An upload from memory; the screens only send files and the clipboard.
inline QCoro::Task<TransferResult> sendBytes(MobileState &phone, QByteArray bytes, std::string fileName,
                                             std::string mediaType, TransferProgressCallback onProgress = {})
{
    // The bytes and names are moved along, but the phone is passed by reference and has to live
    // until the task is done.
    return MobileUploadsParts::sendBytes(MobileStateParts::uploads(phone), std::move(bytes), std::move(fileName),
                                         std::move(mediaType), std::move(onProgress));
}

// One phone's folders and stores; several phones may share them to stand for restarts.
struct PhoneFolders
{
    QTemporaryDir folder;
    // Shared with the storages opened from here, so the secrets outlast a closed storage as the
    // files do.
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();

    QString settingsFile() const { return folder.path() + QStringLiteral("/config/phone.ini"); }
    QString dataFolder() const { return folder.path() + QStringLiteral("/data"); }

    std::unique_ptr<MobileStorage> openStorage()
    {
        auto storage = std::make_unique<MobileStorage>(settingsFile(), dataFolder(), credentials);
        // The opening has finished when this function returns, so the caller can load at once. A
        // further call gives a second MobileStorage over the same files and credentials.
        runTask(storage->open());
        return storage;
    }
};

inline MobileState::Options loopbackPhoneOptions(std::chrono::milliseconds connectTimeout = std::chrono::seconds(8))
{
    MobileState::Options options;
    // The factories run after this function has returned, so the timeout is captured by value.
    options.makeSignalingClient = [connectTimeout] { return std::make_unique<SignalingClient>(connectTimeout); };
    options.makePeerSession = [] { return std::make_unique<RtcPhonePeerSession>(RtcSession::loopbackOptions()); };
    return options;
}

// A phone as its start-up makes it: storage attached, the stored device id, disconnected.
inline std::unique_ptr<MobileState> startPhone(TimerSource &timers, MobileStorage *storage,
                                               MobileState::Options options = loopbackPhoneOptions())
{
    // The last host is read while the phone is constructed; without storage there is none.
    // Profiles and revision start out empty either way.
    auto phone = std::make_unique<MobileState>(std::nullopt, storage ? storage->loadLastHost() : std::nullopt,
                                               std::vector<Profile>{}, SyncRevision{}, timers, std::move(options));
    if (storage) {
        phone->setStorage(storage);
        phone->setDeviceId(storage->deviceId());
    }
    runTask(phone->disconnect());
    return phone;
}

inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    // Runs the event loop while it polls, so queued messages go on being handled, and returns
    // false after the timeout; the result has to be checked. The timeout is real time, whatever a
    // manual clock shows.
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace bruneld::test
