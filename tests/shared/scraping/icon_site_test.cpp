/*
 * Builds IconSite values from roots and checks which addresses isIcooonUrl counts as theirs. An
 * address needs an http or https scheme and the root's host or a subdomain of it. If the root
 * names a port, the address must have the same one.
 */
#include "shared/scraping/icon_site.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

TEST(IconSite, Roots)
{
    EXPECT_EQ(IconSite::standard().root.toString(), QStringLiteral("https://icooon-mono.com/"));
    EXPECT_EQ(IconSite::standard().host(), QStringLiteral("icooon-mono.com"));
    // QUrl's answer for an address without a port. With such a root, any port on the host is
    // accepted, as the 8443 row shows.
    EXPECT_EQ(IconSite::standard().port(), -1);
    const IconSite local = IconSite::fromRoot(QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(local.root.toString(), QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(local.port(), 8080);
    // The path is kept and given a closing slash; query and fragment are dropped.
    EXPECT_EQ(IconSite::fromRoot(QStringLiteral("http://127.0.0.1:8080/icons?x=1#top")).root.toString(),
              QStringLiteral("http://127.0.0.1:8080/icons/"));
}

TEST(IconSite, UrlsOnTheSite)
{
    const IconSite standard = IconSite::standard();
    const IconSite local = IconSite::fromRoot(QStringLiteral("http://127.0.0.1:8080/"));
    const struct
    {
        const char *url;
        bool onStandard;
        // The local root has port 8080, so both 8081 and an address without a port, which means
        // 80, are refused.
        bool onLocal;
    } rows[] = {
        {"https://icooon-mono.com/i/icon_11026/icon_110260_256.png", true, false},
        {"http://ICOOON-MONO.com/archives/1", true, false},
        {"https://www.icooon-mono.com:8443/x", true, false}, // no port in the root: host alone
        {"https://icooon-mono.com.example.net/x", false, false},
        {"https://example.net/icooon-mono.com/x", false, false},
        {"ftp://icooon-mono.com/x.png", false, false},
        {"http://127.0.0.1:8080/archives/1", false, true},
        {"http://127.0.0.1:8081/archives/1", false, false},
        {"http://127.0.0.1/archives/1", false, false}, // port 80
        {"icooon-mono.com/x.png", false, false},
        {"", false, false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(isIcooonUrl(std::string_view(row.url), standard), row.onStandard) << row.url;
        EXPECT_EQ(isIcooonUrl(std::string_view(row.url), local), row.onLocal) << row.url;
    }
}

} // namespace
} // namespace bruneld
