/*
 * Turns the icon an AppIconSource finds for a program into a PNG file in the app data folder and
 * hands back the file's path. extract() runs the lookup, on a worker when the source permits it
 * and otherwise on the calling thread, then gives the pixels to writeAppIconPng on a worker. Empty
 * paths, missing icons, failed lookups and failed writes all end as an empty optional. The jobs
 * carry copies of the path, folder and time, so they share no mutable state with the extractor.
 */
#include "platform/host/app_icon_extractor.h"

#include "shared/off_thread.h"
#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

#include <chrono>
#include <cstring>

namespace bruneld {
namespace {

// A name taken in the same microsecond moves on by one; this bounds the search.
constexpr int maxNameAttempts = 64;
// Bigger than any shell or theme icon; a source answering more is broken.
constexpr int maxIconSide = 1024;

// An empty folder falls back to the platform's before "quillet/app-icons" is appended, so both
// cases end in the same layout. The folder itself is created only when an icon is written.
QString iconFolderIn(QString appDataFolder)
{
    if (appDataFolder.isEmpty())
        appDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(appDataFolder).filePath(QStringLiteral("quillet/app-icons"));
}

std::int64_t systemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The folder is resolved once, here; an empty clock is replaced so that extract() can call m_now
// without a check.
AppIconExtractor::AppIconExtractor(AppIconSource &source, QString appDataFolder, MicrosNow now)
    : m_source(source)
    , m_folder(iconFolderIn(std::move(appDataFolder)))
    , m_now(now ? std::move(now) : systemMicros)
{
}

AppIconExtractor &AppIconExtractor::system()
{
    // The extractor keeps a reference to the source, so the source is declared first: statics are
    // destroyed in reverse order, which lets it outlive the extractor.
    static const std::unique_ptr<AppIconSource> source = createAppIconSource();
    static AppIconExtractor extractor(*source);
    return extractor;
}

std::optional<QString> writeAppIconPng(const AppIconPixels &pixels, const QString &folder, std::int64_t micros)
{
    // The size check keeps the row copies below inside the buffer: a 48 x 48 icon must bring
    // exactly 2304 values.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > maxIconSide || pixels.height > maxIconSide
        || pixels.argb.size() != std::size_t(pixels.width) * std::size_t(pixels.height))
        return std::nullopt;
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    // Format_ARGB32 holds the same 0xAARRGGBB words as the pixels, so each row can be copied
    // without conversion.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), pixels.argb.data() + std::size_t(y) * std::size_t(pixels.width),
                    std::size_t(pixels.width) * sizeof(std::uint32_t));
    if (!QDir().mkpath(folder)) {
        logLine("Host", "Could not create the app icon folder " + folder.toStdString());
        return std::nullopt;
    }
    // With micros 1000 and app_icon_1000.png taken, app_icon_1001.png is tried next, and
    // app_icon_1063.png last.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("app_icon_%1.png").arg(QString::number(micros + attempt)));
        QFile file(path);
        // NewOnly: an existing file is never opened, so never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another try; a missing permission or a full disk would
            // fail for the next name too.
            if (file.exists())
                continue;
            logLine("Host",
                    "Could not write the app icon " + path.toStdString() + ": " + file.errorString().toStdString());
            return std::nullopt;
        }
        if (!image.save(&file, "PNG")) {
            // A partly written PNG must not stay behind under a name that looks finished.
            file.remove();
            logLine("Host", "Could not write the app icon " + path.toStdString());
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppIconExtractor::extract(QString path)
{
    const std::string utf8 = path.toStdString();
    if (utf8.empty())
        co_return std::nullopt;
    // A failing lookup is no icon; nothing may escape into the caller's event loop.
    const auto lookUp = [source = &m_source, utf8]() -> std::optional<AppIconPixels> {
        try {
            return source->iconFor(utf8);
        } catch (const std::exception &error) {
            logLine("Host", std::string("App icon lookup failed: ") + error.what());
            return std::nullopt;
        }
    };
    std::optional<AppIconPixels> pixels;
    if (m_source.runsOnWorker()) {
        QFuture<std::optional<AppIconPixels>> lookup = offThread(lookUp);
        pixels = co_await lookup;
    } else {
        pixels = lookUp();
    }
    if (!pixels)
        co_return std::nullopt;
    // The clock is read here, on the calling thread, before the job starts; the job itself touches
    // only its own copies.
    QFuture<std::optional<QString>> written =
        offThread([pixels = std::move(*pixels), folder = m_folder, now = m_now()] {
            return writeAppIconPng(pixels, folder, now);
        });
    co_return co_await written;
}

} // namespace bruneld
