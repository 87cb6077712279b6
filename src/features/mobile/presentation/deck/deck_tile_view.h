#pragma once

#include "features/mobile/presentation/deck/controller_tab.h"
#include "shared/payloads/dashboard_records.h"

#include <QWidget>

#include <functional>
#include <string>

namespace bruneld {

class AppStateScope;
class SyncedImageLoader;

// What every deck tile may use; owned by the deck, outlives its tiles.
struct DeckTileContext
{
    AppStateScope &scope;
    SyncedImageLoader &images;
    ControllerTabHooks hooks;
    // The deck's tap of an enabled ordinary tile: a medium impact and the action request.
    std::function<void(const std::string &actionId)> tapAction;
    // The snapshot of the deck's last build (the page indicator reads the profile list).
    std::function<const MobileDashboardSnapshot &()> snapshot;
};

// One tile of the deck. The deck keeps a tile while its action stays on the page and hands it
// each new preview, so a drag or press in progress survives a refresh.
class DeckTileView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void setPreview(const ActionButtonPreview &preview) = 0;
};

} // namespace bruneld
