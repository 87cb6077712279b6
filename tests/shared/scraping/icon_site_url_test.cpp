#include "shared/scraping/icon_site_url.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

TEST(IconSiteUrl, MatchesHostOrSubdomainOnly)
{
    const struct
    {
        const char *url;
        bool matches;
    } rows[] = {
        {"https://icooon-mono.com/i/icon_11561/icon_115610_64.png", true},
        {"http://ICOOON-MONO.com/x.png", true},
        {"HTTPS://icooon-mono.com/x.png", true},
        {"https://www.icooon-mono.com/x.png", true},
        {"https://img.cdn.icooon-mono.com/x.png", true},
        {"https://icooon-mono.com.example.net/x.png", false},
        {"https://evil-icooon-mono.com/x.png", false},
        {"https://example.com/icooon-mono.com/x.png", false},
        {"https://example.com/?u=https://icooon-mono.com", false},
        {"icooon-mono.com/x.png", false},
        {"/home/me/icons/icooon-mono.com.png", false},
        {"data:image/png;base64,aWNvb29uLW1vbm8uY29t", false},
        {"http://[::1", false},
        {"", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(isIcooonUrl(row.url), row.matches) << row.url;
}

// A tile asks for every image it draws: an inline image of many MiB, or an address longer than
// any of the site's, is answered without being parsed as a URL.
TEST(IconSiteUrl, LongTextsAreNoSiteAddress)
{
    const std::string site = "https://icooon-mono.com/";
    EXPECT_TRUE(isIcooonUrl(site + std::string(64 * 1024 - site.size(), 'a')));
    EXPECT_FALSE(isIcooonUrl(site + std::string(64 * 1024 - site.size() + 1, 'a')));
    EXPECT_FALSE(isIcooonUrl("data:image/png;base64," + std::string(45 * 1024 * 1024, 'A')));
}

} // namespace
} // namespace bruneld
