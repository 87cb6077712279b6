#pragma once

// Whether the desktop's keyring is there but locked. A locked keyring that cannot ask for its
// password answers a read as if the entry did not exist; only the keyring itself tells the two
// apart.

#include <QCoro/QCoroTask>

#include <chrono>

namespace bruneld {

// True only when the secret service answers, within the timeout, that its default collection is
// locked; no service, no answer or any failure is false.
QCoro::Task<bool> defaultKeyringLocked(std::chrono::milliseconds timeout);

} // namespace bruneld
