/*
 * Answers for the standard site by passing it to the two-argument overload.
 */
#include "shared/scraping/icon_site_url.h"

#include "shared/scraping/icon_site.h"

namespace bruneld {

bool isIcooonUrl(std::string_view url)
{
    return isIcooonUrl(url, IconSite::standard());
}

} // namespace bruneld
