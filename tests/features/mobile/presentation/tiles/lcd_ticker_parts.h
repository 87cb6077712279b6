#pragma once

// The LCD ticker card's scrolling text, as a user finds it: its child by object name. A card
// without one fails the test.

#include "features/mobile/presentation/tiles/ticker_marquee.h"

#include <QString>
#include <QWidget>

#include <stdexcept>

namespace bruneld::test {

inline TickerMarquee &marqueeOf(const QWidget *card)
{
    auto *marquee = card ? card->findChild<TickerMarquee *>(QStringLiteral("lcd-ticker-marquee")) : nullptr;
    if (!marquee)
        throw std::runtime_error("no lcd-ticker-marquee");
    return *marquee;
}

} // namespace bruneld::test
