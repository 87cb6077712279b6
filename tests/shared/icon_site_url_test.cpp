/*
 * Checks that a URL counts as the icon site's when its host is icooon-mono.com or a subdomain of
 * it, in any letter case.
 */
#include "shared/icon_site_url.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(IconSiteUrl, MatchesHostOrSubdomainOnly)
{
    // Several false rows hold the site's name in the wrong place: in front of another domain,
    // after a hyphen, in the path, in the query, or without a scheme.
    const struct
    {
        const char *url;
        bool matches;
    } rows[] = {
        {"https://icooon-mono.com/i/icon_11561/icon_115610_64.png", true},
        {"http://ICOOON-MONO.com/x.png", true},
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

} // namespace
} // namespace bruneld
