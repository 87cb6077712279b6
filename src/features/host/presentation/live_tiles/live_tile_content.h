#pragma once

// The live content a deck or editor tile shows in place of its icon: wheel and stick dials,
// timer rings, LCD tickers and scraped results. Tiles are reused across refreshes, so the
// content is too: a tile keeps its content while the kind stays and hands it new inputs.

#include "domain/action_definition.h"
#include "domain/json.h"

#include <QColor>
#include <QWidget>

#include <string>

namespace bruneld {

class AppStateScope;

enum class LiveTileKind { none, wheel, stick, timer, lcdTicker, scraping };

// none for every kind that shows the standard content (and for placeholders).
LiveTileKind liveTileKindFor(const ActionDefinition &action);

struct LiveTileInputs
{
    ActionDefinition action{};
    QColor accent{}; // already harmonised by the tile
    bool compact = false;
    std::string profileId{};
    Json timerPayload = Json::object(); // the payload merged with the running timer's values
    // Whether the content's own controls (the wheel's and the stick's square) run the action;
    // when not, a press there goes on to the tile, which only selects.
    bool controlsLive = true;
};

class LiveTileContent : public QWidget
{
public:
    using QWidget::QWidget;
    virtual LiveTileKind kind() const = 0;
    virtual void setInputs(const LiveTileInputs &inputs) = 0;
    // Whether a press at that point (in this widget) is the content's own: the wheel's and the
    // stick's square. A drag begun there is not the deck's page swipe; elsewhere the press goes
    // on to the tile.
    virtual bool takesPointerAt(QPointF) const { return false; }
};

// A new content widget for the kind, or nullptr where the standard content shows.
LiveTileContent *makeLiveTileContent(AppStateScope &scope, LiveTileKind kind, QWidget *parent);

} // namespace bruneld
