#pragma once

#include "features/mobile/presentation/deck/deck_tile_view.h"

namespace bruneld {

// Where the active profile stands among the synced profiles. It takes no gestures: swipes that
// start on it reach the deck.
class PageIndicatorCard final : public DeckTileView
{
    Q_OBJECT

public:
    PageIndicatorCard(const DeckTileContext &context, QWidget *parent = nullptr);
    void setPreview(const ActionButtonPreview &preview) override;
    // The texts as last drawn.
    QString figures() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct PageIndicatorCardParts;

    QString caption() const;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
};

} // namespace bruneld
