#pragma once

// Reads the QR codes in camera frames off the GUI thread: at most one frame is decoded at a time
// and at most five start each second; a frame that comes while one waits replaces it, so the
// newest picture is the next one read. Results come back on the GUI thread.

#include "domain/epoch_time.h"

#include <QImage>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class TimerHandle;
class TimerSource;

class QrFrameDecoder final : public QObject
{
    Q_OBJECT

public:
    // The raw bytes of every code found in one frame, in the order the reader found them.
    using Codes = std::vector<std::string>;
    using Callback = std::function<void(const Codes &)>;
    static constexpr std::chrono::milliseconds minimumGap{200};

    // `onDecoded` is called for every decoded frame, also for one without any code.
    QrFrameDecoder(TimerSource &timers, Callback onDecoded, QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    void offer(const QImage &frame);
    // Forgets a frame that waits; one being read still reports.
    void clearWaiting();

    // The decoding itself, on the calling thread; an unreadable image gives no codes.
    static Codes decodeAll(const QImage &frame);

private:
    // The tests' reads of the inner parts.
    friend struct QrFrameDecoderParts;
    bool isDecoding() const { return m_inFlight; }

    void pump();
    void finished(const Codes &codes);

    TimerSource &m_timers;
    Callback m_onDecoded;
    std::optional<QImage> m_waiting;
    bool m_inFlight = false;
    std::optional<TimePoint> m_lastStart;
    std::unique_ptr<TimerHandle> m_gap;
};

} // namespace bruneld
