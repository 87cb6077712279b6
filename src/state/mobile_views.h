#pragma once

// The narrow views the phone's screens get of the phone state, one per group of what they do:
// reading, session, profiles and pages, running actions, uploads and the storage facts.
// MobileState implements them; AppStateScope hands them out, so a screen reaches only the groups
// it names.
//
// Threads: GUI thread only, as the state objects.

#include "domain/host_identity.h"
#include "domain/json.h"
#include "domain/pairing_payload.h"
#include "domain/profile.h"
#include "shared/payloads/dashboard_records.h"
#include "state/mobile/mobile_session.h"
#include "state/mobile/mobile_sync_bodies.h"
#include "state/mobile/mobile_timer_runtimes.h"
#include "state/mobile/storage_failure_notice.h"
#include "state/mobile/transfer_progress.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class MobileReading
{
public:
    // The host of the session, else the last one stored.
    virtual std::optional<HostIdentity> recentHost() const = 0;
    virtual ConnectionStatus status() const = 0;
    // The id this phone pairs with.
    virtual std::string deviceId() const = 0;
    virtual const ProfilePtr &activeProfile() const = 0;
    // Shared, immutable profiles in their order.
    virtual const std::vector<ProfilePtr> &profiles() const = 0;
    virtual const std::optional<TimerCompletionNotification> &lastTimerCompletion() const = 0;
    virtual const std::optional<SessionEndNotice> &lastSessionEnd() const = 0;
    // Why the host rejected the pair request, while the status is rejected.
    virtual PairRejection pairRejection() const = 0;
    virtual MobileDashboardSnapshot toSnapshot() const = 0;
    // How many action requests found no session to go to: each is acknowledged on screen.
    virtual std::int64_t unsentActionCount() const = 0;

protected:
    ~MobileReading() = default;
};

class MobileSessionControl
{
public:
    // Tries the payload's URLs in order and asks the first that answers to pair.
    virtual QCoro::Task<void> connectToHost(PairingPayload payload) = 0;
    // connectToHost with the stored host, URL and token; does nothing when one is missing.
    virtual QCoro::Task<void> reconnectToLastHost() = 0;
    virtual QCoro::Task<void> disconnect() = 0;

protected:
    ~MobileSessionControl() = default;
};

class MobileProfileControl
{
public:
    virtual void switchProfile(const std::string &profileId) = 0;
    virtual void nextPage(int pageCount) = 0;
    virtual void previousPage() = 0;
    virtual void requestResync() = 0;

protected:
    ~MobileProfileControl() = default;
};

class MobileActionControl
{
public:
    virtual void executeAction(const std::string &actionId, Json runtimePayload = Json::object()) = 0;
    virtual void sendTrackpadEvent(Json event) = 0;

protected:
    ~MobileActionControl() = default;
};

class MobileUploadControl
{
public:
    // Each sends one chunked transfer and ends with the host's final status, or with the phone's
    // own failure; it never throws.
    virtual QCoro::Task<TransferResult> sendClipboard(std::string text, TransferProgressCallback onProgress = {}) = 0;
    virtual QCoro::Task<TransferResult> sendFileAt(QString path, std::string fileName, std::string mediaType,
                                                   TransferProgressCallback onProgress = {}) = 0;

protected:
    ~MobileUploadControl() = default;
};

// What the Settings tab tells of the phone's storage.
class MobileStorageFacts
{
public:
    // The device secrets cannot be kept past this run (no secret service).
    virtual bool secretsKeptForThisRunOnly() const = 0;
    // Reconnect has no pairing token because the credential store did not give it.
    virtual bool pairingKeyUnreadable() const = 0;
    // The last write that failed, once per kind and run; a screen tells of each sequence once.
    virtual const std::optional<StorageFailureNotice> &lastStorageFailure() const = 0;

protected:
    ~MobileStorageFacts() = default;
};

} // namespace bruneld
