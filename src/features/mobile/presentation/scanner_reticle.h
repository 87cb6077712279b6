#pragma once

// The animated scan frame over the camera picture: the dimmed surround, the window's outline,
// teal corner brackets and a scan line that sweeps down and back. Ignores touches.

#include <QWidget>

#include <chrono>
#include <memory>

class QPainter;

namespace bruneld {

class TimerHandle;
class TimerSource;

// Paints the frame for a block of that size at the scan line's progress (0 to 1).
void paintScannerReticle(QPainter &painter, QSizeF block, double progress);

class ScannerReticle final : public QWidget
{
    Q_OBJECT

public:
    ScannerReticle(TimerSource &timers, QWidget *parent = nullptr);
    ~ScannerReticle() override;

    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ScannerReticleParts;

    static constexpr std::chrono::milliseconds frameInterval{33};

    // Stops the sweep at that progress (for screenshots).
    void freezeAt(double progress);

    TimerSource &m_timers;
    std::unique_ptr<TimerHandle> m_frames;
    std::chrono::milliseconds m_running{0};
    double m_progress = 0.0;
    bool m_frozen = false;
};

} // namespace bruneld
