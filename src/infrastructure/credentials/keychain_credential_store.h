#pragma once

#include "infrastructure/credentials/credential_store.h"

#include <QString>

#include <chrono>

namespace bruneld {

// The desktop's secret service (or the Windows credential manager) through qtkeychain.
// A locked keyring may wait for a password dialog forever, so every job has a timeout.
class KeychainCredentialStore final : public CredentialStore
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit KeychainCredentialStore(QString service, std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<CredentialReadResult> read(std::string key) override;
    QCoro::Task<CredentialReadResult> write(std::string key, std::string value) override;
    QCoro::Task<CredentialReadResult> remove(std::string key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace bruneld
