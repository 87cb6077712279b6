#include "app/data_folder.h"

#include <QDir>

#include <cstdlib>

namespace bruneld {

void useDataFolder(const QString &folder)
{
    const QString data = folder + QStringLiteral("/data");
    const QString config = folder + QStringLiteral("/config");
    QDir().mkpath(data);
    QDir().mkpath(config);
    // QStandardPaths reads these on every call; on Windows it ignores them.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
}

QString phoneCredentialService(const std::optional<QString> &dataFolder)
{
    const QString service = QStringLiteral("Bruneld phone");
    return dataFolder ? service + QStringLiteral(" (") + *dataFolder + QLatin1Char(')') : service;
}

} // namespace bruneld
