#include "features/mobile/presentation/controller_tab.h"

#include <QLabel>

namespace bruneld {

QWidget *makeControllerTab(AppStateScope &, ControllerTabHooks, QWidget *parent)
{
    // A plain placeholder until the deck is in.
    auto *placeholder = new QLabel(parent);
    placeholder->setAlignment(Qt::AlignCenter);
    return placeholder;
}

} // namespace bruneld
