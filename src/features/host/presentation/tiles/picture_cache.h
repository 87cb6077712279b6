#pragma once

// The pictures of action tiles, loaded once per address for the whole run: web addresses through
// the limited HTTP client, anything else as a local file; decoded on a worker. An address that
// failed stays failed for the run, so the once-a-second rebuild while a timer runs never fetches
// it again.

#include "shared/scraping/http_fetch.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace bruneld {

struct PictureLimits
{
    HttpFetchLimits fetch{}; // 15 s, 8 MiB
    qint64 maxFileBytes = 8 * 1024 * 1024;
    int maxDecodedSide = 512; // larger pictures are decoded scaled down: tiles are small
    int maxEntries = 64;
    qint64 maxCachedBytes = 64 * 1024 * 1024; // decoded frames and kept GIF bytes together
    int maxFailedAddresses = 4096;
};

// One address. Lives on the GUI thread.
class Picture final : public QObject
{
    Q_OBJECT

public:
    enum class State { loading, ready, failed };

    explicit Picture(QString address) : m_address(std::move(address)) {}

    const QString &address() const { return m_address; }
    State state() const { return m_state; }
    // The first frame.
    const QImage &image() const { return m_image; }
    // The file's bytes, kept for animated pictures only (they play through QMovie).
    bool isAnimated() const { return m_animated; }
    const QByteArray &animationBytes() const { return m_bytes; }
    // The first frame fitted into a box of that many device pixels, aspect ratio kept; scaled
    // once per size.
    QImage fittedInto(const QSize &devicePixels);

    // What the entry holds in memory once loaded.
    qint64 cachedBytes() const { return m_image.sizeInBytes() + m_bytes.size(); }

    void finish(QImage image, bool animated, QByteArray bytes);
    void fail();

Q_SIGNALS:
    void finished();

private:
    QString m_address;
    State m_state = State::loading;
    QImage m_image;
    bool m_animated = false;
    QByteArray m_bytes;
    std::vector<std::pair<QSize, QImage>> m_scaled; // a few sizes, newest last
};

// The decoded form of a picture's bytes; a null image when they are no picture.
struct DecodedPicture
{
    QImage image;
    bool animated = false;
};
DecodedPicture decodePicture(const QByteArray &bytes, int maxDecodedSide);

class PictureCache
{
public:
    explicit PictureCache(PictureLimits limits = {});
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // The picture of the trimmed address, loading or loaded; never null.
    std::shared_ptr<Picture> acquire(const QString &address);

    static PictureCache &forRun();

    // The entries and the failed addresses, shared with loads still under way.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace bruneld
