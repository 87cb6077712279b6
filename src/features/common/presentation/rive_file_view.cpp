/*
 * Loads an animation file on a worker and paints whatever state that load has reached. The
 * constructor starts the job, and its result goes to finish, which settles the phase and asks for
 * a repaint. From then on painting drives itself: each paint arms a one-shot timer, the timeout
 * advances the animation and emits repaintNeeded, and the owner's repaint arms the timer again.
 * The widget holds one load at a time and replaces it when the path changes.
 */
#include "features/common/presentation/rive_file_view.h"

#include "shared/off_thread.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPen>

#include <utility>

namespace bruneld {

namespace {

constexpr int frameIntervalMs = 16;
constexpr double spinnerSide = 20;
constexpr double spinnerStroke = 2;

} // namespace

// Members are destroyed in reverse order, so a result that is dropped releases the animation
// before its decoder.
struct RiveFileLoad::Result
{
    std::shared_ptr<RiveDecoder> decoder;     // outlives the animation it made
    std::unique_ptr<RiveAnimation> animation; // null: unreadable, undecodable or no animation
};

RiveFileLoad::RiveFileLoad(QString path, const RiveDecoderFactory &decoderFactory)
    : m_path(std::move(path))
    , m_decoder(decoderFactory ? decoderFactory() : createRiveDecoder())
{
    m_nextFrame.setSingleShot(true);
    // Advances by the time really passed, not by a fixed step: a frame 48 ms after the last one
    // moves the animation 0.048 s. While the load is pending there is no animation, and the tick
    // only turns the spinner.
    connect(&m_nextFrame, &QTimer::timeout, this, [this] {
        if (m_animation) {
            const qint64 elapsed = m_clock.elapsed();
            m_animation->advance(double(elapsed - m_lastAdvance) / 1000.0);
            m_lastAdvance = elapsed;
        }
        Q_EMIT repaintNeeded();
    });
    m_clock.start();

    // The worker gets its own copies and never touches this object's members. Sharing the decoder
    // keeps it alive if the load is destroyed during decoding.
    auto decoder = m_decoder;
    const QString file = m_path;
    offThreadThen(
        this,
        [decoder, file] {
            auto result = std::make_shared<Result>();
            result->decoder = decoder;
            try {
                // Regular files only (links followed): opening a FIFO would block this worker
                // for good, a device could be endless.
                const QFileInfo info(file);
                if (!info.isFile() || info.size() > maxRiveFileBytes)
                    return result;
                QFile source(file);
                if (!source.open(QIODevice::ReadOnly) || source.size() > maxRiveFileBytes)
                    return result;
                // Asks for one byte over the limit, so a file that grew after the size checks is
                // still noticed: 8388609 bytes read means too large.
                const QByteArray bytes = source.read(maxRiveFileBytes + 1);
                if (bytes.size() > maxRiveFileBytes || !decoder)
                    return result;
                result->animation = decoder->decode(bytes);
            } catch (...) {
                // A decoder that cannot make the animation (no artboard, no state machine) may
                // throw: that file shows the fallback like any other undecodable one.
                result->animation.reset();
            }
            return result;
        },
        [this](std::shared_ptr<Result> result) { finish(std::move(result)); }, "Host");
}

RiveFileLoad::~RiveFileLoad()
{
    m_nextFrame.stop();
    m_animation.reset(); // before the decoder that made it
}

void RiveFileLoad::finish(std::shared_ptr<Result> result)
{
    m_animation = std::move(result->animation);
    m_phase = m_animation ? Phase::loaded : Phase::failed;
    // The clock has run since construction. Without this the first advance would skip ahead by the
    // whole loading time.
    m_lastAdvance = m_clock.elapsed();
    Q_EMIT repaintNeeded();
}

void RiveFileLoad::paint(QPainter &painter, const QRectF &box, const TileFallbackPainter &fallback,
                         const QColor &spinnerColor)
{
    switch (m_phase) {
    case Phase::failed:
        if (fallback)
            fallback(painter, box);
        // Leaves before the timer is armed, so a failed load asks for no more frames.
        return;
    case Phase::pending: {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(spinnerColor, spinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The stroke straddles its path, so half its width is taken off each side to keep it
        // inside the 20 unit square.
        const double inset = spinnerStroke / 2;
        const QRectF ring(box.center() - QPointF(spinnerSide / 2, spinnerSide / 2), QSizeF(spinnerSide, spinnerSide));
        // One turn a second: 250 ms gives 90 degrees. It is negated below because Qt's arc angles
        // grow counter-clockwise and the spinner should run clockwise.
        const int turn = int((m_clock.elapsed() % 1000) * 360 / 1000);
        painter.drawArc(ring.adjusted(inset, inset, -inset, -inset), -turn * 16, 270 * 16);
        painter.restore();
        break;
    }
    case Phase::loaded:
        painter.save();
        m_animation->paint(painter, box);
        painter.restore();
        break;
    }
    // Starting a running timer would begin its interval anew, so frequent paints from elsewhere
    // could keep putting off the next frame.
    if (!m_nextFrame.isActive())
        m_nextFrame.start(frameIntervalMs);
}

RiveFileView::RiveFileView(QString path, TileFallbackPainter fallback, QWidget *parent,
                           RiveDecoderFactory decoderFactory)
    : QWidget(parent)
    , m_fallback(std::move(fallback))
    , m_decoderFactory(std::move(decoderFactory))
{
    setObjectName(QStringLiteral("riveFileView"));
    setAccessibleName(QStringLiteral("Animation"));
    startLoad(path);
}

void RiveFileView::setPath(const QString &path)
{
    // The same path keeps its load, even a failed one, which is therefore not tried again.
    if (path == m_load->path())
        return;
    startLoad(path);
    update();
}

void RiveFileView::startLoad(const QString &path)
{
    // Replacing the old load destroys it and with it its connection, so only the current load can
    // trigger updates.
    m_load = std::make_unique<RiveFileLoad>(path, m_decoderFactory);
    connect(m_load.get(), &RiveFileLoad::repaintNeeded, this, qOverload<>(&QWidget::update));
}

void RiveFileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_load->paint(painter, rect(), m_fallback);
}

} // namespace bruneld
