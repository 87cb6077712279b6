/*
 * Turns image keys into scaled, cached pictures without holding up the GUI thread. request() joins
 * callers that want the same key, gets the bytes from a data address, the web or the disk, and
 * passes them to a worker through startDecode(); finish() then stores the result and wakes the
 * waiting callers. Failures are cached like pictures, so a failed key is not tried again while its
 * entry lasts. The maps need no lock, because the worker gets copies and never touches the loader.
 */
#include "features/mobile/presentation/tiles/synced_image_loader.h"

#include "shared/off_thread.h"
#include "shared/runtime/log.h"
#include "shared/scraping/http_fetch.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>

namespace bruneld {

namespace {

// At most two decodes at once, and never every thread of the shared pool when it has more than
// one: a slow decode never holds up other background work.
const OffThreadLane &decodeLane()
{
    // Static, so that every decode shares one lane and its limit. A pool of 8 threads gives min(2,
    // 7) = 2; a pool of 2 gives 1.
    static const OffThreadLane lane(std::min(2, QThreadPool::globalInstance()->maxThreadCount() - 1));
    return lane;
}

// The address is taken by value: the coroutine outlives the call that starts it, and a reference
// could dangle at the first suspension.
QCoro::Task<std::optional<QByteArray>> fetchImage(QUrl url)
{
    try {
        HttpResponse response = co_await httpGet(std::move(url), {});
        if (response.status < 200 || response.status >= 300)
            co_return std::nullopt;
        co_return std::move(response.body);
    } catch (const std::exception &error) {
        logLine("Mobile", std::string("Image fetch failed: ") + error.what());
        co_return std::nullopt;
    }
}

std::optional<QByteArray> dataImageBytes(const std::string &path)
{
    const std::size_t comma = path.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    // Wraps the text after the comma without copying it, which holds because path outlives the
    // call. In "data:image/png;base64,..." the comma is at 21, so the payload starts at 22. A
    // single invalid character fails the whole image instead of being skipped.
    auto result = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(path.data() + comma + 1, qsizetype(path.size() - comma - 1)),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

SyncedImage failedImage()
{
    SyncedImage image;
    image.failed = true;
    return image;
}

qint64 imageBytes(const SyncedImage &image)
{
    // The extra 64 bytes make failures count too: their null image has size 0, and without a
    // charge they could pile up without ever causing an eviction.
    return image.image.sizeInBytes() + 64;
}

} // namespace

std::size_t SyncedImageKeyHash::operator()(const SyncedImageKey &key) const
{
    std::size_t seed = std::hash<std::string>()(key.path);
    seed ^= std::hash<int>()(key.size.width()) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    // Doubling the height makes room for the fit in the same number. Colliding keys do no harm,
    // since the map still compares them in full.
    seed ^= std::hash<int>()(key.size.height() * 2 + int(key.fit)) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    return seed;
}

SyncedImageLoader::SyncedImageLoader(QObject *parent) : QObject(parent) {}

SyncedImageLoader::~SyncedImageLoader() = default;

std::optional<SyncedImage> SyncedImageLoader::cached(const SyncedImageKey &key)
{
    const auto found = m_cache.find(key);
    if (found == m_cache.end())
        return std::nullopt;
    // splice() moves the list node itself, so the iterator kept in the entry stays valid and no
    // key is copied.
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    return found->second.value;
}

void SyncedImageLoader::request(const SyncedImageKey &key, QObject *receiver, std::function<void()> done)
{
    // done is not called for a key that is already cached, so callers look in cached() first.
    if (m_cache.contains(key))
        return;
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) {
        pending->second.push_back({receiver, std::move(done)});
        return;
    }
    // Registered before any loading starts, because finish() finds its callers here. An empty size
    // finishes at once, so done may run before request() returns.
    m_pending[key].push_back({receiver, std::move(done)});
    const std::string &path = key.path;
    if (key.size.isEmpty()) {
        finish(key, failedImage());
        return;
    }
    if (path.starts_with("data:image/")) {
        // The copy travels to the worker, where Base64 is decoded too.
        startDecode(key, [path = key.path] { return dataImageBytes(path); });
        return;
    }
    if (path.starts_with("http")) {
        const QUrl url(QString::fromStdString(path));
        QCoro::connect(fetchImage(url), this, [this, key](std::optional<QByteArray> bytes) {
            if (!bytes) {
                finish(key, failedImage());
                return;
            }
            startDecode(key, [bytes = std::move(*bytes)] { return std::optional<QByteArray>(bytes); });
        });
        return;
    }
    startDecode(key, [path = QString::fromStdString(path)] { return readLocalFile(path); });
}

void SyncedImageLoader::startDecode(const SyncedImageKey &key, std::function<std::optional<QByteArray>()> readBytes)
{
    offThreadThen(
        this,
        [readBytes = std::move(readBytes), size = key.size, fit = key.fit]() -> SyncedImage {
            // Every failure, exceptions included, becomes a result, so finish() still runs;
            // otherwise the key would stay pending and later requests would only join the queue.
            try {
                const std::optional<QByteArray> bytes = readBytes();
                if (!bytes)
                    return failedImage();
                return decode(*bytes, size, fit);
            } catch (const std::exception &) {
                return failedImage();
            }
        },
        [this, key](SyncedImage image) { finish(key, std::move(image)); }, "Mobile", {.lane = &decodeLane()});
}

void SyncedImageLoader::finish(const SyncedImageKey &key, SyncedImage result)
{
    // Stored first, so that a callback which asks cached() finds the result.
    store(key, std::move(result));
    const auto pending = m_pending.find(key);
    if (pending == m_pending.end())
        return;
    // The waiters are moved out and their entry erased before any callback runs: a callback may
    // call request() and change m_pending, which could invalidate the iterator.
    std::vector<Waiter> waiters = std::move(pending->second);
    m_pending.erase(pending);
    for (const Waiter &waiter : waiters) {
        if (waiter.receiver && waiter.done)
            waiter.done();
    }
}

void SyncedImageLoader::store(const SyncedImageKey &key, SyncedImage result)
{
    if (m_cache.contains(key))
        return;
    m_recency.push_front(key);
    m_cachedBytes += imageBytes(result);
    m_cache.emplace(key, Entry{std::move(result), m_recency.begin()});
    // Drops the least recently used entries, but keeps the newest even when it alone is over the
    // limit. Pictures of 2000 x 2000 take 16,000,064 bytes each, so six fit in 96 MiB and a
    // seventh pushes out the oldest.
    while (m_cachedBytes > cacheBytes && m_recency.size() > 1) {
        const auto oldest = m_cache.find(m_recency.back());
        m_cachedBytes -= imageBytes(oldest->second.value);
        m_cache.erase(oldest);
        m_recency.pop_back();
    }
}

SyncedImage SyncedImageLoader::decode(const QByteArray &bytes, QSize size, ImageFit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeAllocationLimitMb);
    // Applies the orientation stored in the file, so photos taken sideways come out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || size.isEmpty())
        return failedImage();
    if (fit == ImageFit::cover) {
        // Cover fills the box and crops the middle: a 400 x 200 picture for a 100 x 100 box is
        // scaled to 200 x 100, then cut from x = 50. Contain would give 100 x 50, without padding,
        // so that result can be smaller than the key's size.
        QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint origin((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
        image = scaled.copy(QRect(origin, size));
    } else {
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Converted here, on the worker, to a format QPainter draws quickly.
    return SyncedImage{.failed = false, .image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)};
}

std::optional<QByteArray> SyncedImageLoader::readLocalFile(const QString &path)
{
    // Regular files only (symbolic links followed): opening a FIFO or a device would block or
    // never end.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > maxLocalFileBytes) {
        logLine("Mobile", "Image file skipped (not a regular file of at most 8 MiB)");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since the check.
    QByteArray bytes = file.read(maxLocalFileBytes + 1);
    // The read asks for one byte more than the limit, which tells a file of exactly 8,388,608
    // bytes, accepted, from a longer one.
    if (bytes.size() > maxLocalFileBytes)
        return std::nullopt;
    return bytes;
}

} // namespace bruneld
