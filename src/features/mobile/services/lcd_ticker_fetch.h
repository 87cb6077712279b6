#pragma once

// The network half of the phone's LCD ticker: headlines from feeds and a line of quotes from
// the user's own quote service. Every failure is "no data"; nothing throws.

#include "features/mobile/view_models/lcd_ticker_text.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The market settings a fetch needs, copied when it starts.
struct MarketDataAccess
{
    bool usable = false; // terms acknowledged and an endpoint set
    QString endpoint;
    std::string apiKey; // a secret: only ever the value of `apiKeyHeader`
    QString apiKeyHeader;
};

// The feeds one after another; a failing feed adds nothing. At most 20 items in all.
QCoro::Task<std::vector<FeedItem>> fetchFeedItems(QStringList feedUrls);

// Nothing when the access is unusable, there are no symbols, or no quote came back.
QCoro::Task<std::optional<QString>> fetchMarketTape(MarketDataAccess access, QStringList symbols, QString separator);

// A body as text by the charset its content type names, else by its XML declaration's
// encoding, else (and for a name no decoder knows) as UTF-8.
QString decodeBody(const QByteArray &body, const QByteArray &contentType);

} // namespace bruneld
