#pragma once

// The rules of the web-scraping tile of the host's decks that need no widget: which payload
// options make it start over, and the status line and card labels it shows.

#include "domain/json.h"
#include "features/common/view_models/live_tile_texts.h"

#include <QString>

#include <optional>
#include <string>

namespace bruneld {

// The options a fetch depends on; a change of any of them starts the tile over.
struct ScrapingTileSettings
{
    std::string url{};      // trimmed
    std::string selector{}; // trimmed
    std::string itemSelector{};
    bool showsCards = false;
    int refreshSeconds = 0; // 0: fetched when the tile is made, no automatic refresh

    bool isConfigured() const { return !url.empty() && !selector.empty(); }
    bool operator==(const ScrapingTileSettings &) const = default;

    static ScrapingTileSettings of(const Json &payload);
};

inline const TileText scrapingUpdateFailed{QStringLiteral("Update failed"), QStringLiteral("取得に失敗しました")};
inline const TileText scrapingElementNotFound{QStringLiteral("Element not found"),
                                              QStringLiteral("要素が見つかりません")};
inline const TileText scrapingNoCardsFound{QStringLiteral("No cards found"), QStringLiteral("カードが見つかりません")};

struct ScrapingStatusInputs
{
    ScrapingTileSettings settings{};
    bool loading = false;
    std::optional<QString> error{}; // already in the language of the moment it was set
    bool hasValue = false;
    int cardCount = 0;
};

// The status line: the first row of the rules that applies; the error as set.
QString scrapingStatusText(const ScrapingStatusInputs &inputs, bool japanese);

// The badge of the card at that index: its own, else the position counted from 1.
QString scrapingCardBadge(const QString &badge, int index);
// "2/5"; "" with fewer than two cards.
QString scrapingCardCounter(int index, int count);

// Where a card's picture may be loaded from: only a web address (http or https with a host).
// A scraped page names the address, so any other (file:, a bare path, a device) is refused:
// the page must not make the host read files of its choosing.
std::optional<QString> scrapingCardPictureAddress(const std::string &imageUrl);

} // namespace bruneld
