#pragma once

// A phone for the tests: a MobileState on a manual clock with loopback peer sessions, its
// storage in a temporary folder and an in-memory credential store that can be told to fail.

#include "infrastructure/credentials/credential_store.h"
#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/runtime/timer_source.h"
#include "state/mobile_state.h"

#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/worker_pool_block.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bruneld::test {

// Keeps secrets by key; with `unavailable` set it answers as a machine without a secret service.
class MemoryCredentialStore final : public CredentialStore
{
public:
    bool unavailable = false;
    std::map<std::string, std::string> held;

    QCoro::Task<CredentialReadResult> read(std::string key) override
    {
        if (unavailable)
            co_return CredentialReadResult::failed("no secret service");
        const auto found = held.find(key);
        if (found == held.end())
            co_return CredentialReadResult::missing();
        co_return CredentialReadResult::done(found->second);
    }
    QCoro::Task<CredentialReadResult> write(std::string key, std::string value) override
    {
        if (unavailable)
            co_return CredentialReadResult::failed("no secret service");
        held[key] = std::move(value);
        co_return CredentialReadResult::done();
    }
    QCoro::Task<CredentialReadResult> remove(std::string key) override
    {
        if (unavailable)
            co_return CredentialReadResult::failed("no secret service");
        held.erase(key);
        co_return CredentialReadResult::done();
    }
};

// One phone's folders and stores; several phones may share them to stand for restarts.
struct PhoneFolders
{
    QTemporaryDir folder;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();

    QString settingsFile() const { return folder.path() + QStringLiteral("/config/phone.ini"); }
    QString dataFolder() const { return folder.path() + QStringLiteral("/data"); }

    std::unique_ptr<MobileStorage> openStorage()
    {
        auto storage = std::make_unique<MobileStorage>(settingsFile(), dataFolder(), credentials);
        runTask(storage->open());
        return storage;
    }
};

inline MobileState::Options loopbackPhoneOptions(std::chrono::milliseconds connectTimeout = std::chrono::seconds(8))
{
    MobileState::Options options;
    options.makeSignalingClient = [connectTimeout] { return std::make_unique<SignalingClient>(connectTimeout); };
    options.makeRtcSession = [] { return std::make_unique<RtcSession>(RtcSession::loopbackOptions()); };
    return options;
}

// A phone as its start-up makes it: storage attached, the stored device id, disconnected.
inline std::unique_ptr<MobileState> startPhone(TimerSource &timers, MobileStorage *storage,
                                               MobileState::Options options = loopbackPhoneOptions())
{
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
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace bruneld::test
