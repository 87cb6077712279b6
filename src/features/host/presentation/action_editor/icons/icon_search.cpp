/*
 * Turns text typed by the user, or an address pasted by them, into icon pictures from one site. A
 * search builds an address from the text, fetches it with one GET and walks the parsed page: links
 * to icon pages are paired with a nearby img and a title. A pasted address either names a picture
 * itself or leads to an icon page that is fetched and read. Addresses taken from page markup pass
 * through webAddressFrom, which needs the page's own address to resolve relative ones. The two
 * coroutines turn exceptions into a log line and a plain result.
 */
#include "features/host/presentation/action_editor/icons/icon_search.h"

#include "shared/runtime/log.h"
#include "shared/scraping/html_document.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace bruneld {

namespace {

// One shared set of headers, built at the first call. Being static, it outlives the coroutines
// that pass it to httpGet, so a reference to it stays valid while they are suspended.
const HttpHeaders &requestHeaders()
{
    static const HttpHeaders headers{{"User-Agent", "Mozilla/5.0"}};
    return headers;
}

// The length is passed on because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Works on UTF-8 bytes, not characters, so one letter may become several escapes: "é" is the bytes
// C3 A9 and gives "%C3%A9".
QByteArray formEncoded(const QString &text)
{
    QByteArray encoded;
    for (const char byte : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would then
        // index before the start of hex.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            encoded += char(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

// A reference taken from a page, resolved against the page; nullopt unless it lands on http(s).
// A page must not point the host at a local file (file:) or at script (javascript:, data:).
std::optional<QUrl> webAddressFrom(std::string_view reference, const QUrl &pageUrl)
{
    const QString trimmed = fromUtf8(reference).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl relative(trimmed, QUrl::TolerantMode);
    if (!relative.isValid())
        return std::nullopt;
    // The scheme can only be judged after resolving: "/img/a.png" has none of its own and takes
    // the scheme and host of the page.
    const QUrl absolute = pageUrl.resolved(relative);
    if (!isWebUrl(absolute))
        return std::nullopt;
    return absolute;
}

// Only found comes with an address. The callers treat empty and none alike, as no picture.
enum class PictureSource { found, empty, none };

// The picture address of an img: "src", else "data-src", else "data-lazy-src". A present but
// empty value ends the search (a placeholder image); a value that is no web address (a data:
// placeholder of a lazy-loading page, say) gives way to the next attribute.
std::pair<PictureSource, QUrl> pictureOf(const HtmlElement &image, const QUrl &pageUrl)
{
    for (const char *name : {"src", "data-src", "data-lazy-src"}) {
        const std::string *value = image.attribute(name);
        if (!value)
            continue;
        // Tests the raw value. One made of blanks only is not empty here; webAddressFrom trims it
        // to nothing and the loop goes on to the next attribute.
        if (value->empty())
            return {PictureSource::empty, {}};
        if (auto address = webAddressFrom(*value, pageUrl))
            return {PictureSource::found, *address};
    }
    return {PictureSource::none, {}};
}

// The first img below any element, found without walking its subtree: a page of many links
// with no picture would otherwise be walked again for each of them.
class IconPageImages
{
public:
    explicit IconPageImages(std::span<const HtmlElement *const> elements) : m_elements(elements)
    {
        // The extra last slot holds elements.size(), which stands for "no img from here on" and
        // lets the loop below read i + 1 at the last element.
        m_nextImage.assign(elements.size() + 1, elements.size());
        // Filled from the back, so each slot can copy its right neighbour. For html, a, img, a the
        // table becomes 2, 2, 2, 4, 4.
        for (std::size_t i = elements.size(); i-- > 0;)
            m_nextImage[i] = elements[i]->tagName() == "img" ? i : m_nextImage[i + 1];
    }

    // Relies on order() being the element's index in the list and on its descendants following it
    // without a gap. In the example above, the link at 1 with one descendant covers index 2 and
    // finds the img there; the link at 3 has an empty range, 4 to 4, and gives nullptr. A null
    // element is allowed and gives nullptr.
    const HtmlElement *firstIn(const HtmlElement *element) const
    {
        if (!element)
            return nullptr;
        const std::size_t begin = element->order() + 1;
        const std::size_t end = begin + element->descendants().size();
        const std::size_t image = m_nextImage[std::min(begin, m_elements.size())];
        return image < end ? m_elements[image] : nullptr;
    }

private:
    // Only a view: the list of elements must outlive this object.
    std::span<const HtmlElement *const> m_elements;
    std::vector<std::size_t> m_nextImage; // index of the first img at or after each index
};

// The search and result pages of the site: its root path, whatever the query.
bool isSiteRootPage(const QUrl &link, const IconSite &site)
{
    // An address with nothing after the host has an empty path, which means the same page as "/".
    const QString path = link.path().isEmpty() ? QStringLiteral("/") : link.path();
    return path == site.root.path();
}

QString titleText(QString text)
{
    // Trimming comes first, so line breaks at the ends vanish instead of turning into spaces.
    // "\r\n" goes before the single characters, or it would leave two spaces.
    text = text.trimmed();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// For log lines: user name and password are left out.
QString printable(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace

QUrl iconSearchPageUrl(const QString &text, const IconSite &site)
{
    const QString trimmed = text.trimmed();
    // Put together as encoded bytes so that the escapes from formEncoded are not encoded a second
    // time: "rock & roll" becomes "?s=rock+%26+roll&lang=en". Dropping the root's own query and
    // fragment lets the "?" added here start the query.
    QByteArray address = site.root.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (trimmed.isEmpty())
        address += "?lang=en";
    else
        address += "?s=" + formEncoded(trimmed) + "&lang=en";
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

std::vector<IconSearchResult> parseIconSearchResults(std::string_view html, const QUrl &pageUrl, const IconSite &site)
{
    std::vector<IconSearchResult> results;
    const auto document = HtmlDocument::parse(html);
    const IconPageImages images(document->elements());
    QSet<QString> seen;
    for (const HtmlElement *anchor : document->elements()) {
        if (anchor->tagName() != "a")
            continue;
        const std::string *href = anchor->attribute("href");
        if (!href || href->empty())
            continue;
        const std::optional<QUrl> link = webAddressFrom(*href, pageUrl);
        if (!link || !isIcooonUrl(*link, site))
            continue;
        // The fully encoded form is the key for duplicates, so a relative and an absolute link to
        // the same page count as one.
        const QString linkText = link->toString(QUrl::FullyEncoded);
        if (linkText.contains(QStringLiteral("/page/")) || isSiteRootPage(*link, site))
            continue;
        // Met from its first anchor on, even when that one gives no result.
        if (seen.contains(linkText))
            continue;
        seen.insert(linkText);

        // The search widens from the link to its parent and then its grandparent, for pages that
        // put the picture beside the link. firstIn accepts a null parent, but the step to the
        // grandparent needs its own check.
        const HtmlElement *image = images.firstIn(anchor);
        if (!image)
            image = images.firstIn(anchor->parent());
        if (!image && anchor->parent())
            image = images.firstIn(anchor->parent()->parent());
        if (!image)
            continue;
        const auto [source, picture] = pictureOf(*image, pageUrl);
        if (source != PictureSource::found)
            continue;

        const std::string *alt = image->attribute("alt");
        // An alt attribute wins over the link's text even when it is empty; the link then gives no
        // result.
        const QString title = titleText(alt ? fromUtf8(*alt) : fromUtf8(anchor->textContent()));
        if (title.isEmpty())
            continue;
        results.push_back({title, picture.toString(QUrl::FullyEncoded)});
        // Counts stored results, not links looked at, so skipped links do not use up the limit.
        if (results.size() == iconSearchResultLimit)
            break;
    }
    return results;
}

std::optional<QString> directImageAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    static const QRegularExpression pictureExtension(QStringLiteral("\\.(png|jpe?g|webp|gif|svg)$"),
                                                     QRegularExpression::CaseInsensitiveOption);
    // Matching the path alone keeps a query out of the way: "/a.PNG?v=2" is accepted, and the text
    // returned still carries "?v=2".
    if (pictureExtension.match(url.path()).hasMatch())
        return trimmed;
    return std::nullopt;
}

std::optional<QString> iconPageImageAddress(std::string_view html, const QUrl &pageUrl)
{
    const auto document = HtmlDocument::parse(html);
    for (const HtmlElement *element : document->elements()) {
        if (element->tagName() != "meta" || element->attributeOr("property") != "og:image")
            continue;
        if (const auto address = webAddressFrom(element->attributeOr("content"), pageUrl))
            return address->toString(QUrl::FullyEncoded);
        break; // only the first og:image counts; without a usable one the first img does
    }
    for (const HtmlElement *element : document->elements()) {
        if (element->tagName() != "img")
            continue;
        const auto [source, picture] = pictureOf(*element, pageUrl);
        if (source == PictureSource::found)
            return picture.toString(QUrl::FullyEncoded);
        // The first img decides alone. If it has no usable address, later ones are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle once it is suspended in co_await. An empty list means the page was read but held no
// icons, which differs from nullopt.
QCoro::Task<std::optional<std::vector<IconSearchResult>>> fetchIconSearchResults(QString text, IconSite site,
                                                                                 HttpFetchLimits limits)
{
    const QUrl url = iconSearchPageUrl(text, site);
    try {
        const HttpResponse response = co_await httpGet(url, requestHeaders(), limits);
        if (response.status != 200) {
            logLine("Host", "Icon search got status " + std::to_string(response.status) + " from "
                                + printable(url).toStdString());
            co_return std::nullopt;
        }
        // After a redirect, relative addresses on the page belong to the final address, not to the
        // one asked for.
        const QUrl base = response.finalUrl.isValid() ? response.finalUrl : url;
        co_return parseIconSearchResults(std::string_view(response.body.constData(), std::size_t(response.body.size())),
                                         base, site);
    } catch (const std::exception &error) {
        logLine("Host", std::string("Icon search failed: ") + error.what());
    } catch (...) {
        logLine("Host", "Icon search failed");
    }
    co_return std::nullopt;
}

QCoro::Task<IconAddressResolution> resolveIconImageAddress(QString text, IconSite site, HttpFetchLimits limits)
{
    using Outcome = IconAddressResolution::Outcome;
    const QString trimmed = text.trimmed();
    // Checked first, so a direct picture address costs no request and need not belong to the site.
    if (const auto direct = directImageAddress(trimmed))
        co_return IconAddressResolution{Outcome::found, *direct};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || url.scheme().isEmpty() || !isIcooonUrl(url, site))
        co_return IconAddressResolution{Outcome::notFound};
    try {
        const HttpResponse response = co_await httpGet(url, requestHeaders(), limits);
        // The server did answer, so a 404, for example, counts as notFound; unreachable is kept
        // for requests that throw.
        if (response.status != 200)
            co_return IconAddressResolution{Outcome::notFound};
        const QUrl base = response.finalUrl.isValid() ? response.finalUrl : url;
        if (const auto address = iconPageImageAddress(
                std::string_view(response.body.constData(), std::size_t(response.body.size())), base))
            co_return IconAddressResolution{Outcome::found, *address};
        co_return IconAddressResolution{Outcome::notFound};
    } catch (const std::exception &error) {
        logLine("Host", std::string("Icon page could not be read: ") + error.what());
    } catch (...) {
        logLine("Host", "Icon page could not be read");
    }
    // Reached only from the catch blocks, as each path through the try block returns.
    co_return IconAddressResolution{Outcome::unreachable};
}

} // namespace bruneld
