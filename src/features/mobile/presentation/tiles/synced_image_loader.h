#pragma once

// Images the host syncs with actions, decoded off the GUI thread and kept scaled by path, size
// and fit, so painting a tile never decodes. A path is a "data:image/" address (decoded from
// memory), an http(s) address (fetched with the usual web limits) or a local file, which is read
// only when it is a regular file of at most maxLocalFileBytes: a FIFO, a device or a huge file
// would hang or exhaust the phone.

#include "features/mobile/view_models/action_card_model.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bruneld {

struct SyncedImageKey
{
    std::string path;
    QSize size; // device pixels
    ImageFit fit = ImageFit::contain;

    bool operator==(const SyncedImageKey &) const = default;
};

struct SyncedImageKeyHash
{
    std::size_t operator()(const SyncedImageKey &key) const;
};

// A decoded image, or a failure (the tile then draws its fallback icon).
struct SyncedImage
{
    bool failed = false;
    QImage image{};
};

class SyncedImageLoader final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxLocalFileBytes = 8 * 1024 * 1024;

    explicit SyncedImageLoader(QObject *parent = nullptr);
    ~SyncedImageLoader() override;

    // The cached result, if any; never decodes.
    std::optional<SyncedImage> cached(const SyncedImageKey &key);
    // Starts loading unless it is cached or on its way; done runs on the GUI thread once the
    // result is cached, unless receiver is gone by then.
    void request(const SyncedImageKey &key, QObject *receiver, std::function<void()> done);

    // Bytes to image, scaled to the key's size and fit; a failure when they do not decode.
    static SyncedImage decode(const QByteArray &bytes, QSize size, ImageFit fit);
    // The bytes of a local file that is regular and small enough; nothing otherwise.
    static std::optional<QByteArray> readLocalFile(const QString &path);

private:
    // The tests' reach into what no owner of it calls.
    friend struct SyncedImageLoaderParts;

    int pendingCount() const { return int(m_pending.size()); }

    // QImageReader's limit for one decoded image.
    static constexpr int decodeAllocationLimitMb = 64;
    static constexpr qint64 cacheBytes = 96 * 1024 * 1024;

    struct Waiter
    {
        QPointer<QObject> receiver;
        std::function<void()> done;
    };
    void startDecode(const SyncedImageKey &key, std::function<std::optional<QByteArray>()> readBytes);
    void finish(const SyncedImageKey &key, SyncedImage result);
    void store(const SyncedImageKey &key, SyncedImage result);

    struct Entry
    {
        SyncedImage value;
        std::list<SyncedImageKey>::iterator recency;
    };
    std::unordered_map<SyncedImageKey, Entry, SyncedImageKeyHash> m_cache;
    std::list<SyncedImageKey> m_recency; // most recent first
    qint64 m_cachedBytes = 0;
    std::unordered_map<SyncedImageKey, std::vector<Waiter>, SyncedImageKeyHash> m_pending;
};

} // namespace bruneld
