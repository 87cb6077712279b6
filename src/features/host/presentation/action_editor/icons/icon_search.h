#pragma once

// Finding icons on the mono-icon site: the search page's address, the icons listed on a fetched
// search page, and the picture address behind a pasted address. The page readers are pure; the
// two fetchers wrap them around one HTTP GET and never throw.

#include "shared/scraping/http_fetch.h"
#include "shared/scraping/icon_site.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace bruneld {

struct IconSearchResult
{
    QString title;
    QString imageUrl; // absolute http(s)

    bool operator==(const IconSearchResult &) const = default;
};

// A search page lists more; the dialog shows the first ones.
inline constexpr std::size_t iconSearchResultLimit = 30;

// The root followed by "?s=", the trimmed text form-encoded (UTF-8 percent-encoding of all but
// ASCII letters, digits and "-._~", a space as "+"), and "&lang=en"; for an empty text the root
// followed by "?lang=en".
QUrl iconSearchPageUrl(const QString &text, const IconSite &site);

// The icons of a search page, in document order, at most iconSearchResultLimit: one per link to
// an icon page of the site, with the first picture found at or around the link.
std::vector<IconSearchResult> parseIconSearchResults(std::string_view html, const QUrl &pageUrl, const IconSite &site);

// A pasted address that names a picture by its file extension (png, jpg, jpeg, webp, gif, svg
// in any case, query aside): the trimmed text itself. nullopt for anything else, also for a text
// without a scheme.
std::optional<QString> directImageAddress(const QString &text);

// The picture of an icon page: its og:image, else its first img. Absolute http(s), or nullopt.
std::optional<QString> iconPageImageAddress(std::string_view html, const QUrl &pageUrl);

// nullopt when the page could not be had (no answer, time limit, a status other than 200); the
// reason is logged.
QCoro::Task<std::optional<std::vector<IconSearchResult>>> fetchIconSearchResults(QString text, IconSite site,
                                                                                 HttpFetchLimits limits);

struct IconAddressResolution
{
    enum class Outcome {
        found,       // address holds the picture's address
        notFound,    // no picture behind the text
        unreachable, // the icon page could not be fetched
    };
    Outcome outcome = Outcome::notFound;
    QString address{};
};

// What Use URL does with the trimmed text: a direct picture address as it is, an icon page of
// the site fetched and read; anything else is notFound.
QCoro::Task<IconAddressResolution> resolveIconImageAddress(QString text, IconSite site, HttpFetchLimits limits);

} // namespace bruneld
