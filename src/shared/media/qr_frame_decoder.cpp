/*
 * Passes camera frames one at a time through a ZXing read on a pool thread. offer stores the frame
 * and calls pump, which starts a read, arms a timer or leaves the frame waiting; finished hands
 * over the codes and pumps again, so a frame that came meanwhile gets its turn. The members have
 * no lock: the worker runs only decodeAll, on a frame of its own.
 */
#include "shared/media/qr_frame_decoder.h"

#include "shared/off_thread.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <ZXing/ReadBarcode.h>

namespace bruneld {

QrFrameDecoder::QrFrameDecoder(TimerSource &timers, Callback onDecoded, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_onDecoded(std::move(onDecoded))
{
}

// The worker holds its own copy of the frame; its result is simply not delivered.
QrFrameDecoder::~QrFrameDecoder() = default;

// Static and free of member access, so a read can go on while the decoder object is destroyed.
QrFrameDecoder::Codes QrFrameDecoder::decodeAll(const QImage &frame)
{
    try {
        if (frame.isNull())
            return {};
        const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
        // The view borrows the pixels of gray, which must outlive the read. The row stride is
        // passed because QImage pads its rows to four bytes: 101 gray pixels take 104 bytes.
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(gray.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        Codes codes;
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            const auto &bytes = result.bytes();
            codes.emplace_back(bytes.begin(), bytes.end());
        }
        return codes;
    } catch (const std::exception &error) {
        logLine("Mobile", std::string("QR decoding failed: ") + error.what());
    } catch (...) {
        logLine("Mobile", "QR decoding failed");
    }
    return {};
}

void QrFrameDecoder::offer(const QImage &frame)
{
    if (frame.isNull())
        return;
    m_waiting = frame;
    pump();
}

void QrFrameDecoder::clearWaiting()
{
    m_waiting.reset();
}

void QrFrameDecoder::pump()
{
    // A frame held back here stays in m_waiting; the end of the read or the gap timer calls pump
    // again.
    if (m_inFlight || !m_waiting || (m_gap && m_gap->isActive()))
        return;
    const TimePoint now = m_timers.now();
    // The gap runs from start to start: 50 ms after the last start the wait is 150 ms, while a
    // read that took longer than 200 ms lets the next one begin at once.
    if (m_lastStart && now - *m_lastStart < minimumGap) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(minimumGap - (now - *m_lastStart));
        // A fired handle is no longer active; it is replaced by the next wait, never here.
        m_gap = m_timers.singleShot(wait, [this] { pump(); });
        return;
    }
    m_lastStart = now;
    m_inFlight = true;
    QImage frame = std::move(*m_waiting);
    m_waiting.reset();
    // decodeAll catches its own failures, so every frame read reports and the next one starts.
    offThreadThen(
        this, [frame] { return decodeAll(frame); }, [this](Codes codes) { finished(codes); }, "Mobile");
}

void QrFrameDecoder::finished(const Codes &codes)
{
    // Cleared before the callback, so a frame offered from inside it can start. Exceptions are
    // caught below because one that escaped would skip the final pump and leave a waiting frame
    // unread.
    m_inFlight = false;
    try {
        if (m_onDecoded)
            m_onDecoded(codes);
    } catch (const std::exception &error) {
        logLine("Mobile", std::string("Scanned code not handled: ") + error.what());
    } catch (...) {
        logLine("Mobile", "Scanned code not handled");
    }
    pump();
}

} // namespace bruneld
