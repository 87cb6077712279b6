#include "features/mobile/view_models/build_addresses.h"

#include "generated/build_addresses_config.h"
#include "shared/scraping/scraping.h"

namespace bruneld {

QString quoteProviderDocsAddress()
{
    return QStringLiteral(BRUNELD_QUOTE_DOCS_URL);
}

QString quoteProviderTermsAddress()
{
    return QStringLiteral(BRUNELD_QUOTE_TERMS_URL);
}

QString quoteEndpointHint()
{
    const QString configured = QStringLiteral(BRUNELD_QUOTE_ENDPOINT_HINT);
    if (!configured.isEmpty())
        return configured;
    // The quote service the scraper already asks, so the two never drift apart.
    QUrl endpoint = ScrapingSettings{}.quoteService;
    endpoint.setPath(QStringLiteral("/v7/finance/quote"));
    return endpoint.toString();
}

} // namespace bruneld
