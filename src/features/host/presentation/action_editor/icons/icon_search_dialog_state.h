#pragma once

// What the icon search dialog shows and does, without its widgets: the search text, the icons
// found, the loading flag and the message, and the address it closes with. Lives on the GUI
// thread; requests still running when it closes or goes away are dropped unseen.

#include "app/app_strings.h"
#include "features/host/presentation/action_editor/icons/icon_search.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace bruneld {

enum class IconSearchMessage {
    none,
    unreachable, // a search failed
    noIcons,     // a search found nothing
    useUrlHint,  // Use URL found no picture
};

// The message in the UI language; "" for none.
QString iconSearchMessageText(const AppStrings &strings, IconSearchMessage message);

class IconSearchDialogState final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *initialSearchText = "controller";

    explicit IconSearchDialogState(IconSite site, HttpFetchLimits limits = {}, QObject *parent = nullptr);

    const QString &searchText() const { return m_searchText; }
    void setSearchText(QString text) { m_searchText = std::move(text); }
    const std::vector<IconSearchResult> &results() const { return m_results; }
    bool isLoading() const { return m_loading; }
    IconSearchMessage message() const { return m_message; }
    // Search and Use URL are disabled while a search runs; the Enter key is not.
    bool buttonsEnabled() const { return !m_loading; }

    // Starts a search for the current text. Only the latest search writes results, message and
    // loading flag; an older one that ends later is dropped. A failure keeps the old results.
    void search();
    // Use URL: resolves the current text to a picture address and closes with it, or shows
    // the hint. An empty text does nothing.
    void submitCurrentInput();
    // Closes with an icon of the list.
    void choose(const IconSearchResult &result);
    // Closes without a result (Cancel, a press outside).
    void cancel();

Q_SIGNALS:
    void changed();
    // Emitted once, when the dialog closes with a picture address.
    void chosen(const QString &imageUrl);

private:
    // The tests' reach into what no owner of it calls.
    friend struct IconSearchDialogStateParts;

    bool isClosed() const { return m_closed; }

    void closeWith(const QString &imageUrl);

    IconSite m_site;
    HttpFetchLimits m_limits;
    QString m_searchText = QString::fromLatin1(initialSearchText);
    std::vector<IconSearchResult> m_results;
    bool m_loading = false;
    IconSearchMessage m_message = IconSearchMessage::none;
    bool m_closed = false;
    std::uint64_t m_searchGeneration = 0;
    std::uint64_t m_submitGeneration = 0;
};

} // namespace bruneld
