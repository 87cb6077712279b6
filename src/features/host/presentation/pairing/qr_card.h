#pragma once

// The pairing QR card as one painted widget: a dark rounded card whose content (the QR square
// and the display code under it) is centred and scaled down to fit, never up. The code is drawn
// at a whole number of device pixels per module so a camera (or a test) can read it. A scan
// line sweeps over the square, 2.4 s down and 2.4 s back with ease-in-out, repainting only the
// strips it leaves and enters, and only while the card can be seen (shown, its window neither
// minimised nor covered). The band it sweeps is a child of its own, so that those strips repaint
// nothing under the card. The bar is placed on quarters of a device pixel and blitted from a
// picture kept per quarter, so a frame that would not move it by one is left out.

#include "app/cached_painting.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace bruneld {

class OnScreenWatch;
class TimerHandle;
class TimerSource;

namespace scanline {
// The bar's top (logical pixels) placed on a quarter of a device pixel: the places it is kept
// as a picture for.
double placedTop(double top, double ratio);
// Whether a frame draws the bar again, shown with its top at `shownTop`, now at `top` (both
// placed). Frames that would move it by less than a device pixel (near the ends of a sweep,
// where the easing slows it down) are left out until it has moved one, so that it moves about a
// pixel a frame there and no frame draws it where it already is.
bool redraws(double shownTop, double top, double ratio);
} // namespace scanline

class QrCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sweep{2400};
    static constexpr int contentWidth = 304;

    explicit QrCard(TimerSource &timers, QWidget *parent = nullptr);
    ~QrCard() override;

    // A new text or code is drawn at once; the scan line keeps its phase.
    void setContent(const QString &code, const std::string &qrData);

    // The unscaled content's height.
    static int contentHeight();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct QrCardParts;

    // The bar moves up to about 150 px/s: 25 frames a second keep its steps under 6 px. Each frame
    // is a repaint pass of the whole window, whose fixed cost is most of the tab's idle time; the
    // backdrop's frames share every other one (so about 12 a second while the card shows).
    static constexpr std::chrono::milliseconds frameInterval{40};
    static constexpr int squareSize = 224;
    const std::string &qrData() const { return m_qrData; }
    const QString &code() const { return m_code; }
    // Eased position of the scan line, 0 at the top of the square, 1 at the bottom (the bar is
    // drawn within a device pixel of it).
    double scanProgress() const { return m_progress; }
    std::chrono::milliseconds runningTime() const { return m_runningTime; }
    // Stops the sweep at that eased progress (for screenshots).
    void freezeScanLine(double progress);
    bool isAnimating() const { return m_frames != nullptr; }
    // The content's scale in the widget's current size.
    double scale() const;
    // The QR square in widget coordinates.
    QRectF squareRect() const;

    class ScanLayer;

    const QImage &picture();
    void dropPicture();
    void placeScanLayer();
    void updateFrames();
    void advance();
    // With `exactly` the bar is drawn there however little it moves.
    void moveScanLine(double progress, bool exactly = false);
    QRect scanLineRect(double progress, double ratio) const;
    // The bar at that progress, its top on a quarter of a device pixel.
    QRectF barRect(double progress, double ratio) const;
    void paintCard(QPainter &painter) const;
    void paintSquare(QPainter &painter, const QRectF &square, double scale) const;
    void paintScanLine(QPainter &painter) const;
    void paintCode(QPainter &painter, const QRectF &square, double scale) const;

    TimerSource &m_timers;
    std::unique_ptr<OnScreenWatch> m_onScreen;
    std::unique_ptr<TimerHandle> m_frames;
    std::string m_qrData;
    QString m_code;
    QImage m_modules; // one pixel per module, quiet zone included
    QImage m_picture; // the card without its scan line, at the widget's size
    // The bar per quarter of a device pixel its top falls on; keyed by the bar's size.
    mutable std::array<CachedPainting<QSizeF>, 4> m_bars;
    ScanLayer *m_scanLayer; // a child
    std::chrono::milliseconds m_runningTime{0};
    long long m_lastTickMs = 0;
    double m_progress = 0.0;
    double m_shown = 0.0; // the progress the bar is drawn at
    bool m_frozen = false;
};

} // namespace bruneld
