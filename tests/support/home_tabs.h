#pragma once

// The home screens' tabs as a user reaches them: a click on the named tab button of the host or
// the named destination of the phone's navigation bar, and the tab that shows.

#include "support/named_child.h"

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <array>

namespace bruneld::test {

// Host: Pairing, Profiles, Settings. Only the shown tab's view exists.
inline constexpr std::array<const char *, 3> kHostTabNames{"pairing", "profiles", "settings"};

inline QAbstractButton *hostTabButton(const QWidget *screen, int tab)
{
    return namedChild<QAbstractButton>(screen, QStringLiteral("hostTab-") + QLatin1String(kHostTabNames.at(tab)));
}
inline void openHostTab(const QWidget *screen, int tab)
{
    if (QAbstractButton *button = hostTabButton(screen, tab))
        QTest::mouseClick(button, Qt::LeftButton);
}
// The shown tab's view, null while none is (the full-window deck).
inline QWidget *hostTabView(const QWidget *screen)
{
    const auto *content = screen ? screen->findChild<QWidget *>(QStringLiteral("hostTabContent")) : nullptr;
    for (const char *name : kHostTabNames)
        if (auto *view = content ? content->findChild<QWidget *>(QLatin1String(name) + QStringLiteral("Tab")) : nullptr)
            return view;
    return nullptr;
}
// The index of the shown tab, -1 while none is.
inline int hostTabShown(const QWidget *screen)
{
    const QWidget *view = hostTabView(screen);
    for (int tab = 0; tab < int(kHostTabNames.size()); ++tab)
        if (view && view->objectName() == QLatin1String(kHostTabNames[std::size_t(tab)]) + QStringLiteral("Tab"))
            return tab;
    return -1;
}

// Phone: Pair, Controller, Settings, all made at once, one shown.
inline constexpr std::array<const char *, 3> kPhoneTabDestinations{"mobile-nav-pair", "mobile-nav-controller",
                                                                   "mobile-nav-settings"};
inline constexpr std::array<const char *, 3> kPhoneTabViews{"pairView", "mobile-controller-view", "mobileSettingsTab"};

inline QAbstractButton *phoneTabDestination(const QWidget *screen, int tab)
{
    return namedChild<QAbstractButton>(screen, QLatin1String(kPhoneTabDestinations.at(tab)));
}
inline void openPhoneTab(const QWidget *screen, int tab)
{
    QAbstractButton *destination = phoneTabDestination(screen, tab);
    EXPECT_TRUE(destination && destination->isVisible()) << "the navigation bar is not shown";
    if (destination && destination->isVisible())
        QTest::mouseClick(destination, Qt::LeftButton);
}
inline QWidget *phoneTabView(const QWidget *screen, int tab)
{
    return namedChild(screen, QLatin1String(kPhoneTabViews.at(tab)));
}
// The index of the tab that shows, -1 if none does.
inline int phoneTabShown(const QWidget *screen)
{
    for (int tab = 0; tab < int(kPhoneTabViews.size()); ++tab)
        if (const QWidget *view = phoneTabView(screen, tab); view && view->isVisibleTo(screen))
            return tab;
    return -1;
}
inline QWidget *phoneShownTabView(const QWidget *screen)
{
    const int tab = phoneTabShown(screen);
    return tab < 0 ? nullptr : phoneTabView(screen, tab);
}

} // namespace bruneld::test
