#pragma once

// A Rive animation file shown in a tile: read and decoded once per path on a worker, a small
// spinner while that runs, the caller's fallback when the file cannot be read or decoded (also
// when the decoder makes no animation of it). Frames are asked for only after a paint, so a
// hidden or minimised view costs nothing.

#include "features/common/animation/rive_player.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace bruneld {

inline constexpr qint64 maxRiveFileBytes = 8 * 1024 * 1024;

using RiveDecoderFactory = std::function<std::unique_ptr<RiveDecoder>()>;
using TileFallbackPainter = std::function<void(QPainter &, const QRectF &)>;

// One load of one path. GUI thread only.
class RiveFileLoad final : public QObject
{
    Q_OBJECT

public:
    enum class Phase { pending, failed, loaded };

    explicit RiveFileLoad(QString path, const RiveDecoderFactory &decoderFactory = {});
    ~RiveFileLoad() override;

    const QString &path() const { return m_path; }
    Phase phase() const { return m_phase; }

    // The spinner, the fallback or the animation, fitted and centred in the box. A pending or
    // playing load asks for its next frame through repaintNeeded.
    void paint(QPainter &painter, const QRectF &box, const TileFallbackPainter &fallback,
               const QColor &spinnerColor = QColor::fromRgba(0xFF00A7A0));

Q_SIGNALS:
    void repaintNeeded();

private:
    struct Result;
    void finish(std::shared_ptr<Result> result);

    QString m_path;
    Phase m_phase = Phase::pending;
    std::shared_ptr<RiveDecoder> m_decoder;
    std::unique_ptr<RiveAnimation> m_animation;
    QTimer m_nextFrame;
    QElapsedTimer m_clock;
    qint64 m_lastAdvance = 0;
};

// The widget form, for cards made of widgets. A changed path loads again.
class RiveFileView final : public QWidget
{
    Q_OBJECT

public:
    RiveFileView(QString path, TileFallbackPainter fallback, QWidget *parent = nullptr,
                 RiveDecoderFactory decoderFactory = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct RiveFileViewParts;

    void setPath(const QString &path);
    RiveFileLoad::Phase phase() const { return m_load->phase(); }

    void startLoad(const QString &path);

    TileFallbackPainter m_fallback;
    RiveDecoderFactory m_decoderFactory;
    std::unique_ptr<RiveFileLoad> m_load;
};

} // namespace bruneld
