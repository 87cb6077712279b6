#pragma once

// The tests' way into parts of controller_deck.h that no owner of it calls.

#include "features/mobile/presentation/deck/controller_deck.h"

namespace bruneld {
struct ControllerDeckParts
{
    static int currentPage(const ControllerDeck &of) { return of.currentPage(); }
    static SyncedImageLoader &images(ControllerDeck &of) { return of.images(); }
    static int pageCount(const ControllerDeck &of) { return of.pageCount(); }
    static DeckPanel *panel(const ControllerDeck &of) { return of.panel(); }
    static DeckTileView *tileFor(const ControllerDeck &of, const std::string &actionId) { return of.tileFor(actionId); }
};
} // namespace bruneld
