#pragma once

// The platform's protected store for user secrets. Nothing here ever falls back to a plain-text
// file: when no secure store answers, the caller learns so and keeps the secret for the run only.

#include <QCoro/QCoroTask>

#include <string>
#include <utility>

namespace bruneld {

enum class CredentialStatus {
    ok,          // read, written or removed
    notFound,    // a read of a key that holds nothing
    unavailable, // no secure store answered in time, or it refused
};

struct CredentialReadResult
{
    CredentialStatus status = CredentialStatus::unavailable;
    std::string value; // only meaningful with CredentialStatus::ok
    std::string error; // the store's reason when unavailable; never holds the secret
    // Unavailable because the store is there but locked: unlocking it makes it answer.
    bool locked = false;

    static CredentialReadResult done(std::string value = {}) { return {CredentialStatus::ok, std::move(value), {}}; }
    static CredentialReadResult missing() { return {CredentialStatus::notFound, {}, {}}; }
    static CredentialReadResult failed(std::string error)
    {
        return {CredentialStatus::unavailable, {}, std::move(error)};
    }
    static CredentialReadResult lockedStore(std::string error)
    {
        return {CredentialStatus::unavailable, {}, std::move(error), true};
    }
};

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // Each operation completes within the store's timeout, whatever the platform does.
    virtual QCoro::Task<CredentialReadResult> read(std::string key) = 0;
    virtual QCoro::Task<CredentialReadResult> write(std::string key, std::string value) = 0;
    virtual QCoro::Task<CredentialReadResult> remove(std::string key) = 0;
};

} // namespace bruneld
