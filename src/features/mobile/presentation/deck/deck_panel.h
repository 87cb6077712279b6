#pragma once

#include "features/mobile/presentation/deck/pointer_drag.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace bruneld {

// The deck's dark rounded panel. It holds the tiles and receives the drags that no tile takes
// (those that start on its margin, between tiles or on a tile that lets them through).
class DeckPanel final : public QWidget
{
    Q_OBJECT

public:
    struct Handlers
    {
        std::function<void(DragAxis)> dragStart;
        std::function<void(DragAxis, double delta)> dragUpdate;
        std::function<void(DragAxis, double velocity)> dragEnd;
    };

    explicit DeckPanel(Handlers handlers, QWidget *parent = nullptr);

    static constexpr int innerMargin = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Handlers m_handlers;
    QImage m_background;
    PointerDrag m_drag;
};

} // namespace bruneld
