/*
 * Runs the icon search and the address lookup as two independent asynchronous requests and turns
 * their outcomes into state and signals. A request takes a number from its own counter before it
 * starts, and its callback compares that number with the counter to learn whether it is still the
 * latest. The closed flag is set on choosing or cancelling and is not reset here, so one object
 * serves one opening of the dialog.
 */
#include "features/host/presentation/action_editor/icons/icon_search_dialog_state.h"

#include <QCoroTask>

#include <utility>

namespace bruneld {

QString iconSearchMessageText(const AppStrings &strings, IconSearchMessage message)
{
    switch (message) {
    case IconSearchMessage::none:
        break;
    case IconSearchMessage::unreachable:
        return strings.t(QStringLiteral("Could not reach ICOOON MONO right now."),
                         QStringLiteral("現在 ICOOON MONO に接続できません。"));
    case IconSearchMessage::noIcons:
        return strings.t(
            QStringLiteral("No icons found. Try another keyword or paste an icon page URL."),
            QStringLiteral("アイコンが見つかりませんでした。別のキーワードで検索するか、アイコンページの URL "
                           "を貼り付けてください。"));
    case IconSearchMessage::useUrlHint:
        return strings.t(QStringLiteral("Enter a direct image URL or an ICOOON MONO page URL."),
                         QStringLiteral("画像 URL または ICOOON MONO のページ URL を入力してください。"));
    }
    return QString();
}

IconSearchDialogState::IconSearchDialogState(IconSite site, HttpFetchLimits limits, QObject *parent)
    : QObject(parent)
    , m_site(std::move(site))
    , m_limits(limits)
{
}

void IconSearchDialogState::search()
{
    if (m_closed)
        return;
    // With searches 1 and 2 both running the counter stands at 2, so reply 1 fails the comparison
    // below even when it arrives last.
    const auto generation = ++m_searchGeneration;
    m_loading = true;
    m_message = IconSearchMessage::none;
    Q_EMIT changed();
    // The fetch never throws; the callback dies with this object.
    QCoro::connect(fetchIconSearchResults(m_searchText, m_site, m_limits), this,
                   [this, generation](std::optional<std::vector<IconSearchResult>> found) {
                       if (m_closed || generation != m_searchGeneration)
                           return; // closed, or a newer search owns the dialog
                       // An empty optional is a failed fetch, an empty list a fetch that found
                       // nothing; only the latter replaces the results.
                       if (found) {
                           m_results = std::move(*found);
                           m_message = m_results.empty() ? IconSearchMessage::noIcons : IconSearchMessage::none;
                       } else {
                           m_message = IconSearchMessage::unreachable;
                       }
                       m_loading = false;
                       Q_EMIT changed();
                   });
}

void IconSearchDialogState::submitCurrentInput()
{
    if (m_closed || m_searchText.trimmed().isEmpty())
        return;
    // This counter is separate from the search's, so starting a search does not drop a running
    // lookup, nor the reverse. The loading flag stays as it is, so a second press can overtake the
    // first.
    const auto generation = ++m_submitGeneration;
    QCoro::connect(resolveIconImageAddress(m_searchText, m_site, m_limits), this,
                   [this, generation](const IconAddressResolution &resolution) {
                       if (m_closed || generation != m_submitGeneration)
                           return;
                       using Outcome = IconAddressResolution::Outcome;
                       if (resolution.outcome == Outcome::found) {
                           closeWith(resolution.address);
                           return;
                       }
                       // An unreachable page says so rather than leaving the press unanswered.
                       m_message = resolution.outcome == Outcome::unreachable ? IconSearchMessage::unreachable
                                                                              : IconSearchMessage::useUrlHint;
                       Q_EMIT changed();
                   });
}

void IconSearchDialogState::choose(const IconSearchResult &result)
{
    if (!m_closed)
        closeWith(result.imageUrl);
}

void IconSearchDialogState::cancel()
{
    m_closed = true;
}

void IconSearchDialogState::closeWith(const QString &imageUrl)
{
    // Set before the signal goes out: a slot that calls choose() in response finds the dialog
    // closed, and the address is not emitted twice.
    m_closed = true;
    Q_EMIT chosen(imageUrl);
}

} // namespace bruneld
