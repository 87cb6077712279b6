#pragma once

// Which view draws each deck tile. The special tiles (ticker, wheel, stick, trackpad, knob) plug
// in here by kind; until they do, an ordinary action tile stands in for them.

#include "features/mobile/presentation/deck/deck_tile_view.h"

#include <array>
#include <functional>

namespace bruneld {

enum class DeckTileKind { action, pageIndicator, lcdTicker, wheel, stick, trackpad, volumeKnob };

DeckTileKind deckTileKind(const ActionButtonPreview &preview);

using DeckTileFactory = std::function<DeckTileView *(const DeckTileContext &context, QWidget *parent)>;

class DeckTileChooser
{
public:
    DeckTileChooser();
    void setFactory(DeckTileKind kind, DeckTileFactory factory);
    DeckTileView *make(DeckTileKind kind, const DeckTileContext &context, QWidget *parent) const;

private:
    std::array<DeckTileFactory, 7> m_factories;
};

} // namespace bruneld
