#pragma once

#include "features/mobile/presentation/deck/pointer_drag.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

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

    // Draws the backgrounds of these sizes (logical pixels) on a worker, so that a later resize
    // to one of them (the pager appearing or going) only copies a ready picture. Pictures of
    // other sizes are dropped.
    void prepareBackgrounds(const std::vector<QSize> &sizes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr qreal backgroundRadius = 24;

    // The panel's background at a size and pixel ratio, as it is drawn.
    static QImage renderBackground(QSize size, double ratio);

    Handlers m_handlers;
    struct Background
    {
        QSize size; // logical pixels
        double ratio = 1;
        QImage image; // null while a worker draws it
    };
    // The picture for the current size, drawn now if it is not ready.
    const QImage &background();

    std::vector<Background> m_backgrounds;
    PointerDrag m_drag;
};

} // namespace bruneld
