#pragma once

// The LCD ticker card's scrolling text, as a user finds it: its child by object name. A card
// without one fails the test.

#include "features/mobile/presentation/tiles/ticker_marquee.h"
#include "features/mobile/presentation/tiles/ticker_marquee_parts.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <set>
#include <stdexcept>

namespace bruneld::test {

inline TickerMarquee &marqueeOf(const QWidget *card)
{
    auto *marquee = card ? card->findChild<TickerMarquee *>(QStringLiteral("lcd-ticker-marquee")) : nullptr;
    if (!marquee)
        throw std::runtime_error("no lcd-ticker-marquee");
    return *marquee;
}

// The links a tap on the row would open, anywhere across it now.
inline std::set<QString> linksAcross(const TickerMarquee &marquee)
{
    std::set<QString> links;
    for (int x = 0; x < marquee.width(); x += 2)
        if (const std::optional<QString> link = TickerMarqueeParts::linkAt(marquee, QPointF(x, marquee.height() / 2.0)))
            links.insert(*link);
    return links;
}

} // namespace bruneld::test
