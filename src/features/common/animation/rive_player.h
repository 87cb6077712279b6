#pragma once

// Playing Rive animation files. No Rive runtime is available to this build, so the only
// decoder says it cannot decode and callers show their static fallbacks.

#include <QByteArray>
#include <QRectF>

#include <memory>

class QPainter;

namespace bruneld {

class RiveAnimation
{
public:
    virtual ~RiveAnimation() = default;
    // The default artboard and state machine, advanced by the elapsed time.
    virtual void advance(double seconds) = 0;
    // Drawn to fit inside the box without cropping, centred.
    virtual void paint(QPainter &painter, const QRectF &box) = 0;
};

class RiveDecoder
{
public:
    virtual ~RiveDecoder() = default;
    // Null when the bytes cannot be decoded.
    virtual std::unique_ptr<RiveAnimation> decode(const QByteArray &bytes) = 0;
};

// The decoder of this build: decodes nothing.
std::unique_ptr<RiveDecoder> createRiveDecoder();

} // namespace bruneld
