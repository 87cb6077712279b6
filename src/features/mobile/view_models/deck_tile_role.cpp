/*
 * Maps each action kind to the role its tile plays on the deck. The preview overload parses the
 * kind's name and passes the result to the enum overload, so both share a single table and agree
 * on each kind. Ordinary cards are the fallback in both.
 */
#include "features/mobile/view_models/deck_tile_role.h"

namespace bruneld {

DeckTileRole deckTileRole(ActionKind kind)
{
    // There is no default label, so the compiler can report a kind that lacks a case; adding one
    // would silence that.
    switch (kind) {
    case ActionKind::keystroke:
    case ActionKind::shell:
    case ActionKind::appLaunch:
    case ActionKind::macro:
    case ActionKind::toggle:
    case ActionKind::volume:
    case ActionKind::periodic:
    case ActionKind::webAccess:
    case ActionKind::taskSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::system:
    case ActionKind::text:
    case ActionKind::media:
    case ActionKind::audio:
    case ActionKind::mouse:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
        return DeckTileRole::card;
    case ActionKind::profileSwitch:
    case ActionKind::folder:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageJump:
        return DeckTileRole::navigation;
    case ActionKind::timer:
        return DeckTileRole::timer;
    case ActionKind::scraping:
        return DeckTileRole::scraping;
    case ActionKind::pageIndicator:
        return DeckTileRole::pageIndicator;
    case ActionKind::lcdTicker:
        return DeckTileRole::lcdTicker;
    case ActionKind::keyLogic:
        return DeckTileRole::keyLogic;
    case ActionKind::volumeKnob:
        return DeckTileRole::volumeKnob;
    }
    // Reached when the value matches no case above, such as an arbitrary integer cast to
    // ActionKind.
    return DeckTileRole::card;
}

DeckTileRole deckTileRole(const ActionButtonPreview &preview)
{
    const std::optional<ActionKind> kind = parseEnum<ActionKind>(preview.kind);
    return kind ? deckTileRole(*kind) : DeckTileRole::card;
}

} // namespace bruneld
