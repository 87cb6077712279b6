/*
 * Answers credential requests from a plain map, which tests can fill and inspect directly. Each
 * operation looks at the flag when it runs, so a test can switch it between calls, and a refused
 * write or remove leaves the map untouched.
 */
#pragma once

#include "infrastructure/credentials/credential_store.h"

#include <QCoro/QCoroTask>

#include <map>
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
        // A key not held is reported as missing, not as failed, which keeps an absent secret
        // distinct from an unreachable store.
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
        // Erasing a key that is not held does nothing and still answers done.
        held.erase(key);
        co_return CredentialReadResult::done();
    }
};

} // namespace bruneld::test
