#pragma once

// One cell position of the slot-grid editor's page: an empty slot or the tile anchored there,
// painted by hand. The grid keeps one per cell and hands it new inputs at every refresh, so a
// running live tile, a drag and the look's animation survive refreshes and page turns.

#include "domain/action_definition.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "features/host/presentation/profiles/grid_tile_frame.h"
#include "features/host/presentation/profiles/tile_drag_controller.h"
#include "features/host/view_models/action_grid_view_model.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QToolButton;

namespace bruneld {

class AppStateScope;
class TileIcon;
class TimerHandle;

struct GridTileInputs
{
    ActionDefinition action; // the stored action, or the placeholder of an empty slot
    int slot = 0;            // in the whole list
    int indexInPage = 0;
    bool isEmpty = true;
    bool selected = false;
    bool assigned = false;    // a profile is shown and the action is not empty
    bool previewLive = false; // a live preview's own controls run the action (selected, Tap Preview on)
    bool finishedTimer = false;
    QColor accent{};
    std::string profileId{};
    Json timerPayload = Json::object(); // timers only: the payload merged with the running values
    bool dragSource = false;            // drawn faded while it is being dragged
    QString emptyLabel{};               // "Empty" in the current language
    QString accessibleName{};
    QString menuTooltip{};

    bool operator==(const GridTileInputs &) const = default;
};

// What the grid answers for a tile's pointer input and drops.
struct GridTileHandlers
{
    std::function<void(int slot)> tapped;
    std::function<void(int slot, QPoint globalPosition)> secondaryClicked;
    std::function<void(int slot, QWidget *button)> menuClicked;
    std::function<void(int slot, QPoint globalPosition, QPoint grabOffset)> longPressed;
    std::function<bool(int slot, const TileDragPayload &payload)> canAccept;
    std::function<void(int slot, const TileDragPayload &payload, bool inside)> hover;
    std::function<void(int slot, const TileDragPayload &payload)> dropped;
};

class GridTile final : public QWidget, public TileDropTarget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds longPressDelay{500};

    GridTile(AppStateScope &scope, GridTileHandlers handlers, QWidget *parent);
    ~GridTile() override;

    // Returns early when nothing changed.
    void setInputs(GridTileInputs inputs);
    const GridTileInputs &inputs() const { return m_inputs; }

    bool canAcceptTileDrop(const TileDragPayload &payload) const override;
    void tileDragHover(const TileDragPayload &payload, bool inside) override;
    void tileDropped(const TileDragPayload &payload) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct GridTileParts;

    const TileSizeClass &sizeClass() const { return m_size; }
    bool isAnimating() const { return m_animation != nullptr; }
    // The accent bar's drawn width now.
    double barWidth() const;
    double contentScale() const { return m_contentScale; }
    QStringList labelLines() const { return m_labelLines; }
    QStringList subtitleLines() const { return m_subtitleLines; }
    // Draws the tile from scratch, at full opacity, without any cached picture: what its cached
    // drawing must equal.
    void paintUncached(QPainter &painter);

    static constexpr std::chrono::milliseconds barAnimation{180};
    static constexpr std::chrono::milliseconds lookAnimation{220};

    struct Look
    {
        QColor background;
        QColor border;
        double borderWidth = 1;
        double glow = 0;
        QColor wash;
        double barWidth = 0;
    };
    Look targetLook() const;
    Look currentLook() const;
    void startAnimation(const Look &from);
    void animationStep();
    void layoutContent();
    void placeLiveContent();
    void syncLiveContent();
    GridTileFrameLook frameLook() const;
    // The standard content and the drop overlay, over the frame.
    void paintContent(QPainter &painter);
    void paintStandardContent(QPainter &painter, const QColor &iconColor);

    AppStateScope &m_scope;
    GridTileHandlers m_handlers;
    GridTileInputs m_inputs;
    bool m_hasInputs = false;
    TileSizeClass m_size{};
    std::shared_ptr<TileIcon> m_icon;
    QMetaObject::Connection m_iconRepaint;
    LiveTileContent *m_live = nullptr;
    QToolButton *m_menuButton = nullptr;
    bool m_dropHover = false;
    bool m_dropAccepted = false;

    // Laid out on a change of inputs or size, drawn by paintEvent.
    QStringList m_labelLines;
    QStringList m_subtitleLines;
    QRectF m_iconRect;
    double m_contentScale = 1;
    QRectF m_contentBox; // the content, centred in the padded tile
    double m_iconSide = 26;
    double m_iconGap = 6;
    double m_subtitleGap = 4;
    double m_numberGap = 6;
    QFont m_labelFont;
    QFont m_subtitleFont;
    QFont m_numberFont;

    QPixmap m_cache; // the still tile as last painted
    bool m_cacheStale = true;

    // Look changes animate from the look drawn at the change.
    Look m_from{};
    Look m_to{};
    qint64 m_lookStartMs = 0;
    double m_barFrom = 0;
    qint64 m_barStartMs = 0;
    std::unique_ptr<TimerHandle> m_animation;

    // The press that may become a tap or, held, a drag.
    bool m_pressed = false;
    bool m_pressIsTap = false;
    QPoint m_pressPosition;
    QPoint m_pressGlobal;
    std::unique_ptr<TimerHandle> m_longPress;
};

} // namespace bruneld
