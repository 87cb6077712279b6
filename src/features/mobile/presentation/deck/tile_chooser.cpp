/*
 * Decides which kind of view suits a preview and creates it. deckTileKind maps the preview's role,
 * and for key-logic tiles its control surface, to a DeckTileKind; that kind then indexes a table
 * of factories in DeckTileChooser. The constructor fills the whole table, so make works at once,
 * and setFactory can replace single entries later.
 */
#include "features/mobile/presentation/deck/tile_chooser.h"

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/lcd_ticker_card.h"
#include "features/mobile/presentation/deck/page_indicator_card.h"
#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/wheel_card.h"
#include "features/mobile/view_models/deck_packing.h"
#include "features/mobile/view_models/deck_tile_role.h"

namespace bruneld {

DeckTileKind deckTileKind(const ActionButtonPreview &preview)
{
    switch (deckTileRole(preview)) {
    case DeckTileRole::lcdTicker:
        return DeckTileKind::lcdTicker;
    case DeckTileRole::pageIndicator:
        return DeckTileKind::pageIndicator;
    case DeckTileRole::keyLogic: {
        const std::string surface = previewControlSurface(preview);
        if (surface == "wheel")
            return DeckTileKind::wheel;
        if (surface == "stick3d")
            return DeckTileKind::stick;
        if (surface == "trackpad")
            return DeckTileKind::trackpad;
        // A key-logic tile with an empty or unknown surface name still gets a view, the ordinary
        // action card.
        return DeckTileKind::action;
    }
    case DeckTileRole::volumeKnob:
        return DeckTileKind::volumeKnob;
    case DeckTileRole::card:
    case DeckTileRole::navigation:
    case DeckTileRole::timer:
    case DeckTileRole::scraping:
        return DeckTileKind::action;
    }
    return DeckTileKind::action;
}

DeckTileChooser::DeckTileChooser()
{
    const DeckTileFactory actionCard = [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new ActionCard(context, parent);
    };
    // Fills every slot before the special kinds overwrite theirs, so no kind is left with an empty
    // function that would throw in make.
    m_factories.fill(actionCard);
    setFactory(DeckTileKind::pageIndicator, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new PageIndicatorCard(context, parent);
    });
    setFactory(DeckTileKind::lcdTicker, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new LcdTickerCard(context, parent);
    });
    setFactory(DeckTileKind::trackpad, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new KeyLogicTrackpadCard(context, parent);
    });
    setFactory(DeckTileKind::stick, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new KeyLogicStickCard(context, parent);
    });
    setFactory(DeckTileKind::wheel, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new KeyLogicWheelCard(context, parent);
    });
    setFactory(DeckTileKind::volumeKnob, [](const DeckTileContext &context, QWidget *parent) -> DeckTileView * {
        return new VolumeKnobCard(context, parent);
    });
}

// The kind's numeric value is the index, so a new DeckTileKind also needs a larger m_factories;
// the indexing has no bounds check.
void DeckTileChooser::setFactory(DeckTileKind kind, DeckTileFactory factory)
{
    m_factories[std::size_t(kind)] = std::move(factory);
}

// The default factories create the view with new: a non-null parent owns it, otherwise the caller
// does. The context must outlive the view, as the page indicator keeps a reference to it.
DeckTileView *DeckTileChooser::make(DeckTileKind kind, const DeckTileContext &context, QWidget *parent) const
{
    return m_factories[std::size_t(kind)](context, parent);
}

} // namespace bruneld
