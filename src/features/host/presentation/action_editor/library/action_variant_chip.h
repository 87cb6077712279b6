#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace bruneld {

class TimerHandle;
class TimerSource;

// A pill the library uses for a card's variants and for its category chips: the selected one
// tinted with the accent, the look changing over 180 ms. With a double-tap handler a tap is
// taken only once the double-click interval has passed without a second click. With a drag
// handler a press that moves far enough starts a drag instead of a tap.
class ActionVariantChip final : public QWidget
{
    Q_OBJECT

public:
    ActionVariantChip(const QString &label, const QColor &accent, TimerSource &timers, QWidget *parent = nullptr);
    ~ActionVariantChip() override;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAccent(const QColor &accent);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setOnDoubleTap(std::function<void()> onDoubleTap) { m_onDoubleTap = std::move(onDoubleTap); }
    // Receives where in the chip the pointer grabbed it.
    void setOnDragStart(std::function<void(QPoint grab)> onDragStart) { m_onDragStart = std::move(onDragStart); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_label;
    QColor m_accent;
    TimerSource &m_timers;
    bool m_selected = false;
    double m_highlight = 0; // 0 plain .. 1 selected
    QVariantAnimation *m_animation = nullptr;
    std::function<void()> m_onTap;
    std::function<void()> m_onDoubleTap;
    std::function<void(QPoint)> m_onDragStart;
    std::optional<QPoint> m_pressPoint; // while the left button is down on the chip
    // The press ended in a drag or a double click: its release is no tap.
    bool m_releaseIsNoTap = false;
    std::unique_ptr<TimerHandle> m_pendingTap;
};

} // namespace bruneld
