#pragma once

#include "features/mobile/view_models/lcd_ticker_text.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace bruneld {

// One line that scrolls without end: the text (or the headlines) followed by the separator,
// repeated across the width. One loop moves the row by one repetition, so it has no seam.
class TickerMarquee final : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QString text;
        QColor color = Qt::white;
        double speed = 32; // px/s
        QString separator = QStringLiteral("   •   ");
        std::vector<FeedItem> items; // when not empty, shown in place of the text
        bool scrollsRight = false;
        bool operator==(const Inputs &) const = default;
    };

    explicit TickerMarquee(QWidget *parent = nullptr);
    ~TickerMarquee() override;

    void setInputs(Inputs inputs);
    // A headline with a link was tapped; taps elsewhere go on to the parent.
    void setOnOpenLink(std::function<void(const QString &url)> onOpenLink) { m_onOpenLink = std::move(onOpenLink); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct TickerMarqueeParts;

    // Width of one repetition, the loop's length in ms, and the row's shift for a loop value.
    double segmentWidth() const { return m_segment; }
    // The loop runs only while the marquee is shown.
    bool isScrolling() const;
    int loopMs() const;
    double shiftAt(double value) const;
    // The headline under a point of the widget at the current shift, if it has a link.
    std::optional<QString> linkAt(QPointF point) const;

    void measure();
    // Where the row is drawn now: the shift on whole device pixels.
    double drawnShift() const;

    Inputs m_inputs;
    bool m_hasInputs = false;
    double m_segment = 0;
    std::vector<std::pair<double, double>> m_itemSpans; // x range of each item inside a segment
    double m_value = 0;
    std::optional<double> m_paintedShift;
    QVariantAnimation *m_loop = nullptr;
    std::function<void(const QString &)> m_onOpenLink;
};

} // namespace bruneld
