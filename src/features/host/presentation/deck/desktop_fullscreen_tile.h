#pragma once

// One tile of the full-window deck: the action's look (its harmonised accent, a red wash while
// its timer is finished, empty for placeholders), its icon and label or its live content, and a
// click that runs it. Tiles are reused across refreshes: a live content stays while its kind
// does, so a held wheel or a running fetch survives the once-a-second rebuild of a timer.

#include "app/cached_painting.h"
#include "domain/action_definition.h"
#include "domain/json.h"
#include "features/common/animation/tile_animation.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "features/host/view_models/desktop_deck_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

class AppStateScope;
class TileIcon;

class DesktopDeckTile final : public QWidget
{
    Q_OBJECT

public:
    DesktopDeckTile(AppStateScope &scope, QWidget *parent);
    ~DesktopDeckTile() override;

    // timerRuntime: the running timer's values for a timer action, none otherwise.
    void setTile(const ActionDefinition &action, bool placeholder, const std::string &profileId,
                 const std::optional<Json> &timerRuntime);
    // None for placeholders: they ignore clicks.
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // Handed on to each live content this tile makes, so the deck sees drags that start on it.
    void setPointerObserver(QObject *observer);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct DesktopDeckTileParts;

    const ActionDefinition &action() const { return m_action; }
    bool isEmpty() const { return m_empty; }
    QColor accent() const { return m_accent; }
    DeckTileSizeClass sizeClass() const;

    bool isFinishedTimer() const { return m_finishedTimer; }

    struct Look
    {
        QColor background;
        QColor border;
        QColor accent;
        double glow = 0;
        bool operator==(const Look &) const = default;
    };
    // Everything the tile paints itself: an unchanged tile is one blit.
    struct PictureKey
    {
        Look look;
        QSize size;
        QString label;
        QString subtitle;
        bool empty = true;
        bool content = false;
        int icon = 0;
        bool operator==(const PictureKey &) const = default;
    };

    bool isClickable() const { return !m_empty && m_onTap != nullptr; }
    // The label as drawn ("Empty" for empty tiles), also the tile's accessible name.
    QString shownLabel() const;
    bool showsSubtitle() const;
    QRectF innerRect() const;
    Look targetLook() const;
    Look shownLook() const;
    void paintTile(QPainter &painter, const Look &look);
    void paintBody(QPainter &painter, const Look &look);
    void syncContent();
    LiveTileInputs contentInputs() const;

    AppStateScope &m_scope;
    ActionDefinition m_action;
    std::string m_profileId;
    Json m_displayPayload = Json::object();
    bool m_placeholder = true;
    bool m_empty = true;
    bool m_finishedTimer = false;
    QColor m_accent;
    std::function<void()> m_onTap;
    QPointer<QObject> m_pointerObserver;
    LiveTileContent *m_content = nullptr;
    std::shared_ptr<TileIcon> m_icon;
    QMetaObject::Connection m_iconRepaint;
    int m_iconGeneration = 0;
    CachedPainting<PictureKey> m_picture;

    Look m_fromLook;
    Look m_toLook;
    bool m_hasLook = false;
    TileAnimation m_lookChange;

    bool m_pressed = false;
    QPointF m_pressPosition;
};

} // namespace bruneld
