#pragma once

// Drags of tiles and library templates inside one host window: a card follows the pointer on the
// window's overlay and the drop target under it is found by hit test. The controller follows the
// mouse itself once a drag started (an application event filter), so a source only calls
// start(). Not QDrag: its nested event loop blocks the window's own timers and cannot be driven
// by offscreen tests.

#include "domain/action_definition.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace bruneld {

// A tile of the grid being moved.
struct GridTileDragData
{
    int sourceSlot = 0; // in the whole slot list
    ActionDefinition action;
};

// A library template (the action as the catalogue built it) or a grid tile.
using TileDragPayload = std::variant<ActionDefinition, GridTileDragData>;

// A widget that takes drops. Calls arrive on the GUI thread, from the controller only.
class TileDropTarget
{
public:
    virtual ~TileDropTarget() = default;
    virtual bool canAcceptTileDrop(const TileDragPayload &payload) const = 0;
    // The pointer entered (true) or left (false) the target during a drag.
    virtual void tileDragHover(const TileDragPayload &payload, bool inside) = 0;
    virtual void tileDropped(const TileDragPayload &payload) = 0;
};

class TileDragCard;

class TileDragController final : public QObject
{
    Q_OBJECT

public:
    // The one controller of `anyWidget`'s window, made on first use.
    static TileDragController &of(QWidget *anyWidget);
    ~TileDragController() override;

    void addTarget(QWidget *widget, TileDropTarget *target);
    void removeTarget(QWidget *widget);

    // Starts a drag at the pointer's global position; the card keeps the offset at which the
    // source was grabbed. `finished` runs once when it ends, dropped on a target or not, only
    // while `source` exists. False while another drag runs.
    bool start(QWidget *source, TileDragPayload payload, QPoint globalPosition, QPoint grabOffset,
               std::function<void(bool dropped)> finished = {});

    bool isDragging() const { return m_payload.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct TileDragControllerParts;

    QWidget *card() const;
    void cancel();

    // The pointer moved or was released there (the event filter calls these).
    void moveTo(QPoint globalPosition);
    void dropAt(QPoint globalPosition);

    explicit TileDragController(QWidget *window);
    QWidget *targetAt(QPoint globalPosition) const;
    void setHover(QWidget *target);
    void finish(bool dropped);

    QPointer<QWidget> m_window;
    struct Entry
    {
        QPointer<QWidget> widget;
        TileDropTarget *target = nullptr;
    };
    std::vector<Entry> m_targets;
    std::optional<TileDragPayload> m_payload;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_hover;
    QPointer<TileDragCard> m_card;
    QPoint m_grabOffset;
    std::function<void(bool)> m_finished;
};

} // namespace bruneld
