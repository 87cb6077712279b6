// A "Profiles" folder of up to three files (the input split at lines "---"), read by the folder
// reader, then read again with every file cut to half its length as an editor caught mid-save
// would leave it: a file that stops reading keeps the profile it gave before.

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

#include "shared/runtime/timer_source.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/profile_folder_sync_parts.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> splitFiles(std::string_view input)
{
    constexpr std::string_view separator = "\n---\n";
    std::vector<std::string_view> parts;
    while (parts.size() < 2) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    parts.push_back(input);
    return parts;
}

void writeFile(const QString &path, std::string_view bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bruneld::fuzz::ensureApplication();
    const bruneld::fuzz::PeriodicLeakCheck leaks;
    const bruneld::fuzz::InputTimeBound bound;
    const std::string expanded =
        bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    const std::string_view input = expanded;
    const std::vector<std::string_view> parts = splitFiles(input);
    // Upper-case names count too; the .txt file is never read.
    static const QString names[] = {QStringLiteral("a.json"), QStringLiteral("B.JSON"), QStringLiteral("c.json")};

    const QString folder = bruneld::fuzz::freshFolder(QStringLiteral("Profiles"));
    const QDir dir(folder);
    for (std::size_t i = 0; i < parts.size(); ++i)
        writeFile(dir.filePath(names[i]), parts[i]);
    writeFile(dir.filePath(QStringLiteral("notes.txt")), input);

    bruneld::ManualTimerSource timers;
    std::vector<bruneld::ProfileFolderReload> reloads;
    bruneld::ProfileFolderSync sync(timers,
                                    [&](const bruneld::ProfileFolderReload &reload) { reloads.push_back(reload); });

    const int firstCount = QCoro::waitFor(sync.start(folder));
    FUZZ_CHECK(firstCount >= 0 && static_cast<std::size_t>(firstCount) <= parts.size());
    FUZZ_CHECK(firstCount == 0 || (reloads.size() == 1 && reloads[0].loadedCount == firstCount));
    const std::set<std::string> firstIds = bruneld::ProfileFolderSyncParts::folderProfileIds(sync);

    for (std::size_t i = 0; i < parts.size(); ++i)
        writeFile(dir.filePath(names[i]), parts[i].substr(0, parts[i].size() / 2));
    const std::size_t reloadsBefore = reloads.size();
    const int secondCount = QCoro::waitFor(sync.reload());
    FUZZ_CHECK(secondCount >= 0 && static_cast<std::size_t>(secondCount) <= parts.size());
    // No file went away, so every profile read the first time is still there.
    for (const std::string &id : firstIds)
        FUZZ_CHECK(bruneld::ProfileFolderSyncParts::folderProfileIds(sync).count(id) == 1);
    if (reloads.size() > reloadsBefore)
        for (const std::string &removed : reloads.back().removedIds)
            FUZZ_CHECK(bruneld::ProfileFolderSyncParts::folderProfileIds(sync).count(removed) == 0);
    return 0;
}
