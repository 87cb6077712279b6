#pragma once

// The fullscreen deck's grid, exit and page bar as a user finds them: by object name.

#include "features/host/presentation/deck/desktop_fullscreen_grid.h"
#include "support/named_child.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace bruneld::test {

inline DesktopFullscreenGrid *fullscreenGridOf(const QWidget *view)
{
    return namedChild<DesktopFullscreenGrid>(view, QStringLiteral("fullscreenGrid"));
}
// The way out on show: the Esc button over the deck, or the no-profile page's button.
inline QPushButton *fullscreenExitOf(const QWidget *view)
{
    for (const char *name : {"fullscreenExitEsc", "exitFullscreen"}) {
        auto *button = view ? view->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
        if (button && button->isVisibleTo(view))
            return button;
    }
    ADD_FAILURE() << "no exit button shown";
    return nullptr;
}
inline QWidget *fullscreenPageBarOf(const QWidget *view)
{
    return namedChild(view, QStringLiteral("fullscreenPageBar"));
}
inline QPushButton *fullscreenPreviousOf(const QWidget *view)
{
    return namedChild<QPushButton>(view, QStringLiteral("fullscreenPreviousPage"));
}
inline QPushButton *fullscreenNextOf(const QWidget *view)
{
    return namedChild<QPushButton>(view, QStringLiteral("fullscreenNextPage"));
}
// The page chips, first page first.
inline QList<QPushButton *> fullscreenChipsOf(const QWidget *view)
{
    QList<QPushButton *> chips;
    for (int page = 1; view; ++page) {
        auto *chip = view->findChild<QPushButton *>(QStringLiteral("fullscreenPageChip%1").arg(page));
        if (!chip)
            break;
        chips.append(chip);
    }
    return chips;
}

} // namespace bruneld::test
