#pragma once

// "Extract App Icon": asks the platform's icon source for a program's icon and stores it as a
// PNG in the app data folder (a temporary folder would be emptied by the system, and the tile
// would lose its icon). Each extraction makes a new file; none is ever overwritten or deleted.

#include "platform/host/app_icon_source.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace bruneld {

class AppIconExtractor final
{
public:
    using MicrosNow = std::function<std::int64_t()>;

    // appDataFolder: the per-user application data folder that holds "quillet", as the host
    // database takes it; empty means the platform's. The source outlives the extractor.
    explicit AppIconExtractor(AppIconSource &source, QString appDataFolder = {}, MicrosNow now = {});

    // The platform's source and folder, for the run.
    static AppIconExtractor &system();

    // "<app data>/quillet/app-icons/app_icon_<µs since the epoch>.png", or nothing when there is
    // no icon or the file could not be written. The lookup and the file work stay off the GUI
    // thread unless the source must run on it.
    QCoro::Task<std::optional<QString>> extract(QString path);

private:
    // The tests' reads of the inner parts.
    friend struct AppIconExtractorParts;
    QString iconFolder() const { return m_folder; }

    AppIconSource &m_source;
    QString m_folder;
    MicrosNow m_now;
};

// Writes the pixels as a PNG under a new name in `folder`, creating the folder; never replaces a
// file. Any thread.
std::optional<QString> writeAppIconPng(const AppIconPixels &pixels, const QString &folder, std::int64_t micros);

} // namespace bruneld
