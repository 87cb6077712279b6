#pragma once

// The slowly moving background behind the home screens: a soft diagonal gradient with a
// hairline grid, two translucent ribbons, two contour lines and a scan band, all drifting on one
// 18-second cycle that runs forward and back.

#include <QColor>
#include <QWidget>

#include <array>
#include <chrono>

class QVariantAnimation;

namespace bruneld {

using BackdropColors = std::array<QColor, 3>;

// The light palette every screen uses.
BackdropColors defaultBackdropColors();

// Geometry of a frame at eased progress t (0 to 1), for the painter and its tests.
namespace backdrop {
inline constexpr double gridSpacing = 56.0;
double firstSlantedLineX(double t);
double firstShallowLineY(double t);
double scanBandTop(double height, double t);
double gradientRotation(double t); // radians, 0 to 0.1 pi
double eased(double linear);       // ease-in-out
} // namespace backdrop

// Paints the whole frame (gradient and layers) into the rectangle at eased progress t.
void paintRichBackdrop(QPainter &painter, const QRectF &area, double t, const BackdropColors &colors);

class RichBackdrop final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds cycle{18000};

    explicit RichBackdrop(QWidget *parent = nullptr, BackdropColors colors = defaultBackdropColors());

    // The content drawn over the backdrop, filling it; the backdrop takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    double progress() const { return m_t; } // eased
    // Stops the animation and shows the frame of the given linear progress (for screenshots).
    void freezeAt(double linear);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    BackdropColors m_colors;
    QVariantAnimation *m_animation = nullptr;
    QWidget *m_content = nullptr;
    double m_t = 0.0;
    bool m_frozen = false;
};

} // namespace bruneld
