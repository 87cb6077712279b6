/*
 * Loads tile pictures by address and keeps the recently used ones. PictureCache::acquire answers
 * at once with a Picture that is usually still loading; a web address is first fetched by a
 * coroutine, a local path goes directly to the background decode, and both end in Picture::finish
 * or Picture::fail, which set the state and emit finished. The entries, their order of use and the
 * failed addresses sit in one Shared block that running loads reference weakly, so a load can
 * outlast the cache and then merely skips recording its failure. Callers must look at state()
 * before waiting for finished, since a picture may come back already settled.
 */
#include "features/host/presentation/tiles/picture_cache.h"

#include "shared/off_thread.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <string>

namespace bruneld {

namespace {

constexpr std::size_t scaledSizesKept = 4;

struct LoadedBytes
{
    QByteArray bytes;
    std::string error; // empty when the bytes were read
};

LoadedBytes readCapped(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString().toStdString()};
    if (file.size() > maxBytes)
        return {{}, "larger than " + std::to_string(maxBytes) + " bytes"};
    // The size check alone does not hold for files that grow or report no size.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return {{}, "larger than " + std::to_string(maxBytes) + " bytes"};
    return {bytes, {}};
}

struct DecodeResult
{
    DecodedPicture decoded;
    QByteArray bytes; // kept for animations
    std::string error;
};

// Runs the whole worker side of a load, reading and decoding, and turns either failure into a
// text, so an empty error guarantees a non-null image.
DecodeResult decodeOrExplain(LoadedBytes loaded, int maxDecodedSide)
{
    if (!loaded.error.empty())
        return {{}, {}, loaded.error};
    DecodedPicture decoded = decodePicture(loaded.bytes, maxDecodedSide);
    if (decoded.image.isNull())
        return {{}, {}, "not a picture"};
    // The encoded bytes are needed again only to play an animation; for a still picture they are
    // dropped here and do not count towards the cache's byte limit.
    QByteArray kept = decoded.animated ? std::move(loaded.bytes) : QByteArray();
    return {std::move(decoded), std::move(kept), {}};
}

} // namespace

// Results are stored under the requested box, not the resulting size: a 512 by 256 picture asked
// for 100 by 100 is kept under 100 by 100 as a 100 by 50 image. Returns a null image while nothing
// is loaded or when the box is empty.
QImage Picture::fittedInto(const QSize &devicePixels)
{
    if (m_image.isNull() || devicePixels.isEmpty())
        return {};
    for (const auto &[size, image] : m_scaled) {
        if (size == devicePixels)
            return image;
    }
    QImage scaled = m_image.scaled(devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The size added longest ago is dropped, even if it was used a moment ago, because a hit does
    // not reorder the list.
    if (m_scaled.size() >= scaledSizesKept)
        m_scaled.erase(m_scaled.begin());
    m_scaled.emplace_back(devicePixels, scaled);
    return scaled;
}

void Picture::finish(QImage image, bool animated, QByteArray bytes)
{
    m_image = std::move(image);
    m_animated = animated;
    m_bytes = std::move(bytes);
    // The state changes after the data and before the signal, because slots connected to finished
    // read both straight away.
    m_state = State::ready;
    Q_EMIT finished();
}

void Picture::fail()
{
    m_state = State::failed;
    Q_EMIT finished();
}

DecodedPicture decodePicture(const QByteArray &bytes, int maxDecodedSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, such as a phone photo's rotation.
    reader.setAutoTransform(true);
    // A file in an animated format with a single frame, or one whose frame count the reader cannot
    // tell, is treated as a still.
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    const QSize size = reader.size();
    // The longer side is brought down to the limit: 2048 by 1024 with a limit of 512 decodes as
    // 512 by 256. Smaller pictures are not enlarged, and a file that does not announce its size is
    // decoded as it is.
    if (size.isValid() && (size.width() > maxDecodedSide || size.height() > maxDecodedSide))
        reader.setScaledSize(size.scaled(maxDecodedSide, maxDecodedSide, Qt::KeepAspectRatio));
    // The reader refuses sizes above its allocation limit, so a forged header cannot exhaust memory.
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), animated};
}

struct PictureCache::Shared
{
    PictureLimits limits;
    std::list<QString> recent; // most recently used first
    QHash<QString, std::pair<std::shared_ptr<Picture>, std::list<QString>::iterator>> entries;
    QSet<QString> failed;

    void rememberFailure(const QString &address, const std::string &reason)
    {
        // At the limit the whole set is emptied rather than trimmed, so earlier failures may be
        // tried again afterwards.
        if (failed.size() >= limits.maxFailedAddresses)
            failed.clear();
        failed.insert(address);
        logLine("Host", "Tile picture unavailable: " + address.toStdString() + " (" + reason + ")");
    }
};

namespace {

// The load function captures plain copies, so the worker part touches neither the cache nor the
// Picture; both are updated only in the completion callback.
void decodeInBackground(std::weak_ptr<PictureCache::Shared> shared, const std::shared_ptr<Picture> &picture,
                        std::function<LoadedBytes()> load, int maxDecodedSide)
{
    Picture *target = picture.get();
    offThreadThen(
        picture.get(), [load = std::move(load), maxDecodedSide] { return decodeOrExplain(load(), maxDecodedSide); },
        [shared = std::move(shared), target](DecodeResult result) {
            if (!result.error.empty()) {
                if (auto cache = shared.lock())
                    cache->rememberFailure(target->address(), result.error);
                target->fail();
                return;
            }
            target->finish(std::move(result.decoded.image), result.decoded.animated, std::move(result.bytes));
        },
        "Host");
}

QCoro::Task<void> fetchPicture(std::weak_ptr<PictureCache::Shared> shared, std::shared_ptr<Picture> picture,
                               PictureLimits limits)
{
    // A status outside 200 to 299 and a thrown exception both become an error text, so one failure
    // path below serves both. A successful answer that is no picture fails later, in the decode.
    std::string error;
    QByteArray body;
    try {
        const HttpResponse response = co_await httpGet(QUrl(picture->address()), {}, limits.fetch);
        if (response.status >= 200 && response.status < 300)
            body = response.body;
        else
            error = "status " + std::to_string(response.status);
    } catch (const std::exception &failure) {
        error = failure.what();
    }
    if (error.empty()) {
        decodeInBackground(
            shared, picture,
            [body] {
                return LoadedBytes{body, {}};
            },
            limits.maxDecodedSide);
        co_return;
    }
    if (auto cache = shared.lock())
        cache->rememberFailure(picture->address(), error);
    picture->fail();
}

} // namespace

PictureCache::PictureCache(PictureLimits limits) : m_shared(std::make_shared<Shared>())
{
    m_shared->limits = limits;
}

PictureCache::~PictureCache() = default;

std::shared_ptr<Picture> PictureCache::acquire(const QString &rawAddress)
{
    const QString address = rawAddress.trimmed();
    Shared &shared = *m_shared;
    if (auto found = shared.entries.find(address); found != shared.entries.end()) {
        // Splicing moves the list node without invalidating iterators, so the one stored in the
        // entry stays correct.
        shared.recent.splice(shared.recent.begin(), shared.recent, found->second);
        return found->first;
    }
    auto picture = std::make_shared<Picture>(address);
    if (shared.failed.contains(address)) {
        // This picture is not entered in the cache. It fails before the caller can connect to
        // finished, so only state() reveals it.
        picture->fail();
        return picture;
    }
    shared.recent.push_front(address);
    shared.entries.insert(address, {picture, shared.recent.begin()});
    // Pictures still loading count as zero bytes, so their real size is weighed only when a later
    // new address arrives.
    qint64 held = 0;
    for (const auto &entry : std::as_const(shared.entries))
        held += entry.first->cachedBytes();
    // The newest entry always stays; tiles hold on to their own pictures anyway.
    while (
        shared.recent.size() > 1
        && (int(shared.recent.size()) > std::max(shared.limits.maxEntries, 1) || held > shared.limits.maxCachedBytes)) {
        // The size is subtracted before the entry goes, while it can still be looked up. With 64
        // entries allowed, a 65th address evicts the one unused for longest; a tile holding that
        // picture keeps it alive, but asking for the address again starts a new load.
        held -= shared.entries.value(shared.recent.back()).first->cachedBytes();
        shared.entries.remove(shared.recent.back());
        shared.recent.pop_back();
    }

    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"))) {
        startDetached(fetchPicture(m_shared, picture, shared.limits), "Host");
    } else {
        const qint64 maxBytes = shared.limits.maxFileBytes;
        decodeInBackground(
            m_shared, picture, [address, maxBytes] { return readCapped(address, maxBytes); },
            shared.limits.maxDecodedSide);
    }
    return picture;
}

PictureCache &PictureCache::forRun()
{
    static PictureCache cache;
    return cache;
}

} // namespace bruneld
