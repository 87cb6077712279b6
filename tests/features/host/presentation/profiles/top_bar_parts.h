#pragma once

// The profile top bar's parts as a user finds them: by object name.

#include "app/elided_label.h"
#include "features/host/presentation/profiles/profile_selector_popup.h"
#include "support/named_child.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace bruneld::test {

inline QPushButton *selectorOf(const QWidget *bar)
{
    return namedChild<QPushButton>(bar, QStringLiteral("profileSelector"));
}
inline QMenu *selectorMenuOf(const QWidget *bar)
{
    return namedChild<QMenu>(bar, QStringLiteral("profileSelectorMenu"));
}
// The shown name in full, also when the selector shows it cut.
inline QString selectorNameOf(const QWidget *bar)
{
    auto *name = namedChild<ElidedLabel>(bar, QStringLiteral("selectedProfileName"));
    return name ? name->fullText() : QString();
}
// The filtered list the selector opens when there are many profiles; none before the first.
inline ProfileSelectorPopup *selectorPopupOf(const QWidget *bar)
{
    return bar ? bar->findChild<ProfileSelectorPopup *>(QStringLiteral("profileSelectorPopup")) : nullptr;
}
inline QLineEdit *popupFilterOf(const QWidget *popup)
{
    return namedChild<QLineEdit>(popup, QStringLiteral("profileSelectorFilter"));
}
inline QListWidget *popupListOf(const QWidget *popup)
{
    return namedChild<QListWidget>(popup, QStringLiteral("profileSelectorList"));
}
// The entries the filter lets through.
inline int popupEntriesShown(const QWidget *popup)
{
    const QListWidget *list = popupListOf(popup);
    int count = 0;
    for (int row = 0; list && row < list->count(); ++row)
        count += !list->item(row)->isHidden();
    return count;
}
inline QToolButton *moreButtonOf(const QWidget *bar)
{
    return namedChild<QToolButton>(bar, QStringLiteral("profileMore"));
}
inline QMenu *moreMenuOf(const QWidget *bar)
{
    return namedChild<QMenu>(bar, QStringLiteral("profileMoreMenu"));
}

} // namespace bruneld::test
