#pragma once

// A signaling certificate for tests: made once per test program in a folder of its own, so
// tests that start several hosts do not pay for a key each time.

#include <QTemporaryDir>

#include <string>

namespace bruneld::test {

inline std::string testCertificateFile()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("signaling_identity.pem")).toStdString();
}

} // namespace bruneld::test
