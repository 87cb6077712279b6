/*
 * Checks the reading of QR codes from images, first by the direct call decodeAll() and then
 * through a decoder that works in the background. Frames given to offer() are read on a worker and
 * the codes come back through a callback on the offering thread. The pause between frames runs on
 * a hand-driven timer source, while the decoding itself takes real time, so the tests mix
 * timers.advance() with waits on the event loop.
 */
#include "shared/media/qr_frame_decoder.h"

#include "features/host/presentation/pairing/qr_code_image.h"
#include "shared/runtime/timer_source.h"

#include "support/pool_work.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QThread>

namespace bruneld {

// The tests' way to whether a frame is being decoded.
struct QrFrameDecoderParts
{
    static bool isDecoding(const QrFrameDecoder &decoder) { return decoder.isDecoding(); }
};

namespace {

using namespace std::chrono_literals;

QImage twoCodes(const std::string &left, const std::string &right)
{
    const QImage a = qrCodeImage(left, 6);
    const QImage b = qrCodeImage(right, 6);
    // The extra 40 pixels leave a white margin of 20 on each side of the pair.
    QImage frame(a.width() + b.width() + 40, std::max(a.height(), b.height()) + 40, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    painter.drawImage(20, 20, a);
    painter.drawImage(20 + a.width(), 20, b);
    return frame;
}

TEST(QrFrameDecoder, ReadsEveryCodeOfAFrameAsRawBytes)
{
    // The Japanese host name makes this a check on bytes: the UTF-8 has to come back unchanged.
    const std::string payload =
        R"({"v":1,"hostId":"host-001","hostName":"スタジオ","urls":["ws://127.0.0.1:9876"],"tok":"t","exp":1})";
    EXPECT_EQ(QrFrameDecoder::decodeAll(qrCodeImage(payload, 8)), std::vector<std::string>{payload});

    auto both = QrFrameDecoder::decodeAll(twoCodes("first code", "second code"));
    // Sorted first, so the test does not depend on which code is found first.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<std::string>{"first code", "second code"}));

    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::gray);
    EXPECT_TRUE(QrFrameDecoder::decodeAll(blank).empty());
    EXPECT_TRUE(QrFrameDecoder::decodeAll(QImage()).empty());
}

TEST(QrFrameDecoder, DecodesOffTheGuiThreadOneFrameAtATimeNewestFirst)
{
    ManualTimerSource timers;
    std::vector<QrFrameDecoder::Codes> results;
    std::vector<QThread *> callbackThreads;
    QrFrameDecoder decoder(timers, [&](const QrFrameDecoder::Codes &codes) {
        results.push_back(codes);
        callbackThreads.push_back(QThread::currentThread());
    });

    decoder.offer(qrCodeImage("one", 6));
    // Nothing comes back inside offer(): the frame is read on a worker.
    EXPECT_TRUE(QrFrameDecoderParts::isDecoding(decoder));
    EXPECT_TRUE(results.empty());
    decoder.offer(qrCodeImage("two", 6));
    decoder.offer(qrCodeImage("three", 6)); // replaces "two", which waits
    // The wait runs the event loop, which the callback needs to reach this thread. The manual
    // timers stand still meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 10000));
    EXPECT_EQ(results.front(), QrFrameDecoder::Codes{"one"});

    // The next frame starts only 200 ms after the last start: the result's own turn decides it.
    EXPECT_EQ(results.size(), 1u);
    // "three" is waiting by now, but 0 ms have passed on the manual clock. It stays waiting at 199
    // ms and starts at 199 + 1 = 200 ms.
    EXPECT_FALSE(QrFrameDecoderParts::isDecoding(decoder));
    timers.advance(199ms);
    EXPECT_FALSE(QrFrameDecoderParts::isDecoding(decoder));
    timers.advance(1ms);
    EXPECT_TRUE(QrFrameDecoderParts::isDecoding(decoder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 10000));
    EXPECT_EQ(results.back(), QrFrameDecoder::Codes{"three"});
    timers.advance(1s);
    // Nothing was left to read: no frame started, so no result can follow.
    EXPECT_FALSE(QrFrameDecoderParts::isDecoding(decoder));
    EXPECT_EQ(results.size(), 2u);
    for (QThread *thread : callbackThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST(QrFrameDecoder, AFrameInFlightWhenTheDecoderGoesIsDropped)
{
    ManualTimerSource timers;
    int calls = 0;
    {
        // The inner scope destroys the decoder right after the offer, with no turn of the event
        // loop in between.
        QrFrameDecoder decoder(timers, [&](const QrFrameDecoder::Codes &) { ++calls; });
        decoder.offer(qrCodeImage("gone", 6));
    }
    // The count means something only once the pool's work has been handed out; read earlier, it
    // would be 0 even if a late callback were still to come.
    ASSERT_TRUE(test::poolWorkDelivered());
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace bruneld
