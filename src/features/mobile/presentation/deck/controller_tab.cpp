/*
 * Makes the Controller tab and returns it as a plain QWidget, so callers need not include the
 * view's class.
 */
#include "features/mobile/presentation/deck/controller_tab.h"

#include "features/mobile/presentation/deck/controller_view.h"

namespace bruneld {

QWidget *makeControllerTab(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent)
{
    return new ControllerView(scope, std::move(hooks), parent);
}

} // namespace bruneld
