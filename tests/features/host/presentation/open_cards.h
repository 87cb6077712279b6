#pragma once

// The cards open over a window, bottom to top, as a user sees them stacked: the window's own
// ModalCard children in stacking order, less those already finished (hidden, deleted later).

#include "features/host/presentation/window/modal_card.h"

#include <QList>
#include <QWidget>

namespace bruneld::test {

inline QList<ModalCard *> openCards(const QWidget *anyWidgetOfWindow)
{
    QList<ModalCard *> cards;
    if (!anyWidgetOfWindow)
        return cards;
    for (QObject *child : anyWidgetOfWindow->window()->children())
        if (auto *card = qobject_cast<ModalCard *>(child); card && !card->isHidden())
            cards.append(card);
    return cards;
}

} // namespace bruneld::test
